#pragma once
// Preparing the web engine after the login, before the user opens an application: its
// first start (loading the module and Qt WebEngine, the engine's processes, the profile)
// otherwise falls on the first click. Only an account whose tree lists applications
// gets it, and only when the deployment allows it ([web] prepare_engine).
//
// The main window comes first: the preparation starts once it has painted and the user has
// left mouse and keyboard alone for a second. The module loads on a thread of its own; the
// UI thread does only what Qt requires of it, making the profile (which starts the engine
// and holds the windows for a moment) and a hidden blank page.

#include <cstddef>

class QWidget;

namespace kemo {

struct DeploymentSettings;

// Whether the engine is prepared for an account with `applications` applications.
bool web_warm_up_wanted(const DeploymentSettings& deployment, std::size_t applications);

// Prepares the engine once `window` has painted (nothing when the window goes before, or
// the engine runs already).
void warm_up_web_engine_after(QWidget* window);

// warm_up_web_engine_after(window) when web_warm_up_wanted(deployment, applications);
// whether it was.
bool warm_up_web_engine_for(QWidget* window, const DeploymentSettings& deployment,
                            std::size_t applications);

// Whether the engine was prepared by warm_up_web_engine_after (the hidden page exists or
// existed).
bool web_engine_warmed_up();

}  // namespace kemo
