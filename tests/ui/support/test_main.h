#pragma once
// The main() of the widget test programs: QTEST_MAIN with the web engine prepared before
// the QApplication exists (see ui/web/web_engine_setup.h): a layout with a web view may
// load the engine's module, so every program that loads layouts needs it.
#include <QApplication>
#include <QtTest>

#include "ui/web/web_engine_setup.h"

#define KEMO_TEST_MAIN(TestObject) \
    QTEST_MAIN_WRAPPER(TestObject, ::kemo::prepare_web_engine(); QTEST_MAIN_SETUP())
