/*
 * Builds SOTP message text by collecting parameters and rendering them on request. The add
 * overloads funnel into one that stores the parameter and returns the writer, so calls chain.
 * text() leaves the writer unchanged and can be called again, while session_answer needs no writer
 * at all.
 */
#include "message_writer.h"

#include "clientcomm/sotp_vocabulary.h"
#include "text/gbk.h"

namespace kemo {

MessageWriter::MessageWriter(std::int32_t result, std::int32_t cid, std::int32_t sign)
    : result_(result), cid_(cid), sign_(sign) {}

MessageWriter& MessageWriter::add(cgcParameter parameter) {
    parameters_.add(std::move(parameter));
    return *this;
}

MessageWriter& MessageWriter::add(std::string name, std::string_view text) {
    return add(cgcParameter(std::move(name), std::string(text)));
}

MessageWriter& MessageWriter::add(std::string name, std::int32_t value) {
    return add(cgcParameter(std::move(name), value));
}

std::string MessageWriter::text() const {
    std::string out(method::kCall);
    out += ' ';
    out += kSotpVersion;
    out += ' ' + std::to_string(result_) + "\nCid: " + std::to_string(cid_) +
           "\nSign: " + std::to_string(sign_) + "\n";
    for (const cgcParameter& parameter : parameters_.items()) {
        // Converted before the header is written because pl counts GBK bytes: "正常" takes 6 bytes
        // in UTF-8 but goes out with pl=4.
        std::string value = utf8_to_gbk(parameter.to_text()).text;
        out += "Pv: ";
        out += utf8_to_gbk(parameter.name()).text;
        out += ";pt=";
        out += parameter_type_name(parameter.type());
        out += ";pl=" + std::to_string(value.size()) + "\n";
        // The value goes out unescaped, so only pl tells where it ends if it contains a line
        // break. The newline added after it is not counted.
        out += value;
        out += '\n';
    }
    return out;
}

std::string MessageWriter::session_answer(std::string_view method, std::int32_t result,
                                          std::int32_t cid, std::string_view sid) {
    std::string out(method);
    out += ' ';
    out += kSotpVersion;
    out += ' ' + std::to_string(result) + "\nCid: " + std::to_string(cid) + "\nSid: ";
    out += utf8_to_gbk(sid).text;
    out += '\n';
    return out;
}

}  // namespace kemo
