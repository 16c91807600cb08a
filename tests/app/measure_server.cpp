/*
 * Ties an in-process server and the redirected window prompts to one object's lifetime.
 */
#include "measure_server.h"

#include "server_options.h"
#include "ui/framework/prompter.h"

namespace kemo::measure {

namespace {

ServerOptions options_with(int history) {
    ServerOptions options;
    // Port 0 has the system pick a free port.
    options.sotp_port = 0;
    options.probe_port = 0;
    options.http_port = 0;
    options.history = history;
    options.seed = 5;
    return options;
}

}  // namespace

MeasureServer::MeasureServer(int history) : server_(options_with(history)) {
    set_prompter(&prompter);
    server_.start();
}

MeasureServer::~MeasureServer() {
    // The registered pointer must not outlive the prompter member, destroyed after this body.
    set_prompter(nullptr);
    server_.stop();
}

}  // namespace kemo::measure
