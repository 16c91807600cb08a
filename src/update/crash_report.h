#pragma once
// The crash report: what the reporter writes to "KemoClient.dmp" about a crashed process
// and what becomes of it. A text, not a memory image: the signal, the faulting address,
// the version and each thread's stack as function names, so nothing the user typed or
// received (notices, passwords) is ever in it. The reporter writes the text with
// describe_crash (crash_description.h).
//
// A report that cannot be uploaded is kept as "KemoClient.<time>.unsent" with the user
// name of the crashed session beside it ("KemoClient.<time>.user"), the newest three, and
// sent after the next login as it would have been sent at the crash: as "KemoClient.dmp"
// under that user name.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kemo {

// "SIGSEGV", ...
const char* signal_name(int signal);

std::filesystem::path crash_report_path(const std::filesystem::path& data_folder);

// Moves the report of `user_name` aside to be sent later; keeps the newest `keep` of them.
void keep_unsent_report(const std::filesystem::path& data_folder, const std::string& user_name,
                        std::size_t keep = 3);
// The reports kept, oldest first.
std::vector<std::filesystem::path> unsent_reports(const std::filesystem::path& data_folder);

// The user name a kept report was written for ("" when none was kept).
std::string unsent_report_user(const std::filesystem::path& report);

// Uploads `report` to "/report.ashx" on host:port as "KemoClient.dmp" and waits for the
// end; whether the back end took it.
bool upload_report(const std::filesystem::path& report, const std::string& host, std::uint16_t port,
                   const std::string& user_name, const std::string& version);

// Sends the kept reports, each with the user name of its crash; each one sent is removed,
// the others stay for the next time.
void send_unsent_reports(const std::filesystem::path& data_folder, const std::string& host,
                         std::uint16_t port, const std::string& version);

}  // namespace kemo
