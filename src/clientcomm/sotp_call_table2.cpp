/*
 * Builds the text of the SOTP open, active and call requests from the stored session, names and
 * pending parameters. Each builder starts with the method line, appends its header lines with
 * texts converted from UTF-8 to GBK, and passes through finish, which applies the size limit and
 * fills the caller's report. A request that cannot be built comes back as an empty string, with
 * the reason in the report. One recursive mutex guards the shared state.
 */
#include "sotp_call_table2.h"

#include "sotp_vocabulary.h"
#include "text/gbk.h"

namespace kemo {
namespace {

// "<method> SOTP/2.0\n": the first line of a request, which carries no result.
std::string first_line(std::string_view method) {
    std::string line(method);
    line += ' ';
    line += kSotpVersion;
    line += '\n';
    return line;
}

// Appends the GBK form of a UTF-8 text, counting characters GBK lacks.
void append_gbk(std::string& out, std::string_view utf8, BuildReport& report) {
    Conversion gbk = utf8_to_gbk(utf8);
    report.unmappable_characters += gbk.failures;
    out += gbk.text;
}

// The limit is inclusive and counts GBK bytes: a text of exactly `limit` bytes passes, one byte
// more empties it. A TooLong status set earlier is kept, and `caller` may be null.
std::string finish(std::string text, std::size_t limit, BuildReport& report, BuildReport* caller) {
    if (text.size() > limit) {
        report.status = BuildStatus::TooLong;
        text.clear();
    }
    if (caller) *caller = report;
    return text;
}

// For requests turned down before any text is converted, hence the zero count of unmappable
// characters.
std::string refuse(BuildStatus status, BuildReport* caller) {
    if (caller) *caller = BuildReport{status, 0};
    return std::string();
}

}  // namespace

// Lets a caller hold the table across several steps, such as adding parameters and building the
// call, so that no other thread mixes its own in. The mutex is recursive, so the methods can lock
// it again on the same thread.
std::unique_lock<std::recursive_mutex> SotpCallTable2::lock_call() const {
    return std::unique_lock(mutex_);
}

void SotpCallTable2::add_parameter(cgcParameter parameter) {
    std::lock_guard lock(mutex_);
    parameters_.add(std::move(parameter));
}

void SotpCallTable2::clear_parameters() {
    std::lock_guard lock(mutex_);
    parameters_.clear();
}

std::size_t SotpCallTable2::parameter_count() const {
    std::lock_guard lock(mutex_);
    return parameters_.count();
}

std::int32_t SotpCallTable2::next_call_id() {
    std::lock_guard lock(mutex_);
    ++call_counter_;  // unsigned, so the wrap past 2^31-1 is defined
    return static_cast<std::int32_t>(call_counter_);
}

std::string SotpCallTable2::build_open(BuildReport* report) const {
    std::lock_guard lock(mutex_);
    if (app_name_.empty()) return refuse(BuildStatus::EmptyName, report);
    BuildReport built;
    // An open request always carries Cid 1; it does not draw on next_call_id.
    std::string text = first_line(method::kOpen) + "Cid: 1\nApp: ";
    append_gbk(text, app_name_, built);
    text += '\n';
    return finish(std::move(text), kMaxSessionMessage, built, report);
}

std::string SotpCallTable2::build_active(std::int32_t cid, BuildReport* report) const {
    std::lock_guard lock(mutex_);
    if (session_id_.empty()) return refuse(BuildStatus::NoSession, report);
    BuildReport built;
    std::string text = first_line(method::kActive) + "Cid: " + std::to_string(cid) + "\nSid: ";
    append_gbk(text, session_id_, built);
    text += '\n';
    return finish(std::move(text), kMaxSessionMessage, built, report);
}

std::string SotpCallTable2::build_call(std::string_view api, std::int32_t cid, std::int32_t sign,
                                       BuildReport* report) {
    std::lock_guard lock(mutex_);
    // Collected before the name check, so this step also takes place for a call that is then
    // refused.
    std::vector<cgcParameter> parameters = parameters_.take_all();
    if (api.empty()) return refuse(BuildStatus::EmptyName, report);

    BuildReport built;
    std::string text = first_line(method::kCall);
    // An open session identifies the caller by its id alone; without one, the call carries the
    // application name and the user's credentials instead.
    if (!session_id_.empty()) {
        text += "Sid: ";
        append_gbk(text, session_id_, built);
        text += '\n';
    } else {
        text += "App: ";
        append_gbk(text, app_name_, built);
        text += "\nUa: ";
        append_gbk(text, user_, built);
        text += ";pwd=";
        append_gbk(text, password_, built);
        text += ";enc=\n";
    }
    text += "Cid: " + std::to_string(cid) + "\nSign: " + std::to_string(sign) + "\nApi: ";
    append_gbk(text, api, built);
    text += '\n';

    std::string block;
    for (const cgcParameter& parameter : parameters) {
        std::string value;
        // Converted before the header is written, because `pl` gives the length in GBK bytes: two
        // Chinese characters take 6 bytes in UTF-8 but 4 in GBK, so the header says pl=4. The
        // newline after the value is not counted.
        append_gbk(value, parameter.to_text(), built);
        block = "Pv: ";
        append_gbk(block, parameter.name(), built);
        block += ";pt=";
        block += parameter_type_name(parameter.type());
        block += ";pl=" + std::to_string(value.size()) + "\n";
        block += value;
        block += '\n';
        // Tested before appending, so the text never grows past the limit. One parameter too many
        // fails the whole call rather than sending it with some left out.
        if (block.size() > kMaxParameterBlock || text.size() + block.size() > kMaxCallMessage) {
            built.status = BuildStatus::TooLong;
            // The empty text passes the size check in finish, which then only hands over the
            // TooLong report.
            return finish(std::string(), kMaxCallMessage, built, report);
        }
        text += block;
    }
    // Still checks the size, since a long name or api can exceed the limit without any parameter.
    return finish(std::move(text), kMaxCallMessage, built, report);
}

std::string SotpCallTable2::session_id() const {
    std::lock_guard lock(mutex_);
    return session_id_;
}

void SotpCallTable2::set_session_id(std::string sid) {
    std::lock_guard lock(mutex_);
    session_id_ = std::move(sid);
}

std::string SotpCallTable2::app_name() const {
    std::lock_guard lock(mutex_);
    return app_name_;
}

void SotpCallTable2::set_app_name(std::string name) {
    std::lock_guard lock(mutex_);
    app_name_ = std::move(name);
}

}  // namespace kemo
