// kemo-cli: the exchange from the command line, for scripts and headless use.

#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cli_options.h"
#include "cli_runner.h"
#include "clientcomm/cgc_base_client.h"
#include "clientcomm/net_address.h"
#include "clientcomm/sotp_vocabulary.h"
#include "platform/deployment_settings.h"

namespace {

// The password never travels on the command line: the environment, or a line typed
// with echo off.
std::optional<std::string> read_password() {
    // A variable that is set but empty still counts: getenv returns null only for an unset one, so
    // an empty value is returned as the password without a prompt.
    if (const char* from_environment = std::getenv("KEMO_PASSWORD"))
        return std::string(from_environment);
    // Piped or redirected input has no echo to switch off, so the prompt and the terminal calls
    // are skipped and the line is simply read.
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        std::cerr << "password: " << std::flush;
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string password;
    const bool read = static_cast<bool>(std::getline(std::cin, password));
    // The terminal is restored before the result is looked at, so end of input does not leave the
    // shell without echo. The newline replaces the Enter that was not shown.
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::cerr << "\n";
    }
    // Nothing is returned only when the input ends before any character; a bare Enter gives an
    // empty password.
    if (!read) return std::nullopt;
    if (!password.empty() && password.back() == '\r') password.pop_back();
    return password;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace kemo;
    using namespace kemo::cli;

    const std::vector<std::string> args(argv + 1, argv + argc);
    // Help is recognised only as the sole argument; next to others it goes to parse_options like
    // the rest.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    ParseResult parsed = parse_options(args);
    if (!parsed.options) {
        std::cerr << "kemo-cli: " << parsed.error << "\n" << kUsage;
        return kUsageError;
    }
    Options options = *parsed.options;

    ClientSettings settings;
    try {
        settings = client_settings_from(DeploymentSettings::load(
            options.config ? std::optional<std::filesystem::path>(*options.config) : std::nullopt));
    } catch (const std::exception& e) {
        std::cerr << "kemo-cli: " << e.what() << "\n";
        return kUsageError;
    }
    std::string server_address;
    // Resolving comes before the password is read, so an unknown host ends with kUnreachable
    // without a prompt.
    if (options.server_host) {
        auto address = resolve_ipv4(*options.server_host);
        if (!address) {
            std::cerr << "kemo-cli: cannot resolve " << *options.server_host << "\n";
            return kUnreachable;
        }
        server_address = format_ipv4(*address);
        if (options.server_port) settings.sotp_port = *options.server_port;
    }

    const std::optional<std::string> password = read_password();
    if (!password) {
        std::cerr << "kemo-cli: no password (set KEMO_PASSWORD or type it)\n";
        return kUsageError;
    }

    // Ctrl-C and SIGTERM end the command cleanly: a thread of ours waits for them, so
    // every other thread runs with them blocked.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    // A new thread inherits the mask of its creator, so this must run before the client and the
    // waiter exist. SIGUSR1 is in the set as the program's own wake-up for the waiter.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    int status;
    {
        CgcBaseClient client(settings);
        client.set_app_name(std::string(kAppName));
        if (!server_address.empty()) {
            client.set_server_address(server_address);
            client.set_server_forced(true);
        }
        // Declared after the client, the runner is destroyed before the object it refers to.
        CliRunner runner(options, client, std::cout, std::cerr);
        client.add_handler(&runner);

        std::thread signal_waiter([&] {
            int received = 0;
            sigwait(&signals, &received);
            if (received != SIGUSR1) runner.interrupt();
        });
        status = runner.run(*password);
        // When no signal came, the waiter still sits in sigwait and join would block for good;
        // SIGUSR1 ends it without an interrupt.
        pthread_kill(signal_waiter.native_handle(), SIGUSR1);
        signal_waiter.join();
        client.stop();
        // The client was given a pointer to the runner, so it is taken back before the runner goes
        // out of scope.
        client.remove_handler(&runner);
    }
    return status;
}
