// kemo-devserver: the reference information server and web back end.

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "dev_server.h"
#include "password_hash.h"
#include "update_publisher.h"

// Runs one of three modes chosen by the parsed options: print a password hash, publish an update,
// or serve until SIGINT or SIGTERM arrives. The first two return before a server object exists,
// and hashing wins when both are requested. The exit status is 2 for bad usage, 1 for an exception
// caught while publishing or serving, and 0 otherwise.
int main(int argc, char** argv) {
    kemo::ServerOptions options;
    try {
        options = kemo::ServerOptions::parse(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kemo-devserver: %s\n%s", e.what(), kemo::ServerOptions::usage());
        return 2;
    }
    if (options.hash_password) {
        std::string password;
        // Standard input keeps the password out of the argument list. getline drops the newline,
        // and an empty line or end of input leaves the empty string to be hashed.
        std::getline(std::cin, password);
        std::printf("%s\n", kemo::PasswordHash::make(password).c_str());
        return 0;
    }

    if (!options.publish_file.empty()) {
        if (options.update_dir.empty() || options.key_file.empty()) {
            std::fprintf(stderr, "kemo-devserver: --publish-update needs --update-dir and --key\n");
            return 2;
        }
        try {
            kemo::publish_update({options.publish_file, options.update_dir, options.key_file,
                                  options.update_vercode, std::string(), options.publish_isimm,
                                  options.url_base});
        } catch (const std::exception& e) {
            std::fprintf(stderr, "kemo-devserver: %s\n", e.what());
            return 1;
        }
        return 0;
    }

    // Block the stop signals before any thread starts, so only sigwait below sees them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    // With SIGPIPE ignored, a write to a closed connection fails with an error instead of ending
    // the whole process.
    std::signal(SIGPIPE, SIG_IGN);

    try {
        kemo::DevServer server(options);
        server.start();
        std::printf("sotp=%u probe=%u http=%u", server.sotp_port(), server.probe_port(),
                    server.http_port());
        if (server.partner_port() != 0) std::printf(" partner=%u", server.partner_port());
        // The administration token: whoever reads this output may steer the server.
        std::printf(" admin=%s\n", server.admin_token().c_str());
        // Output to a pipe is block buffered, so without the flush a parent waiting for the ports
        // would see nothing while sigwait blocks.
        std::fflush(stdout);
        int signal_number = 0;
        sigwait(&stop_signals, &signal_number);
        server.stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kemo-devserver: %s\n", e.what());
        return 1;
    }
    return 0;
}
