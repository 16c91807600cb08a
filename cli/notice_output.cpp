/*
 * Renders messages from the server for the terminal or for scripts. Cargo and truck notices are
 * first read into an InformationRecord, so their text and JSON forms draw on the same values,
 * while service notices and plain answers are read straight from the message. The JSON forms all
 * end in json_line, which fixes the layout of one object per line.
 */
#include "notice_output.h"

#include <json/json.h>

#include "clientcomm/cpp_sotp2.h"
#include "clientcomm/sotp_vocabulary.h"
#include "info/information_record.h"

namespace kemo::cli {
namespace {

// Both notice renderers read through here, so shortening the time of a live notice affects text
// and JSON alike; other signs keep SendTime as the record filled it.
InformationRecord read_notice(const IResponse& message) {
    InformationRecord record;
    record.fill_from_response(message);
    // Live notices are appended to a list and keep only the time of day.
    if (message.get_sign() == sign::kLiveNotice || message.get_sign() == sign::kSearchLive) {
        keep_time_of_day(record);
    }
    return record;
}

}  // namespace

std::string json_line(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    // An empty indentation makes the writer put the whole value on one line. Line breaks inside
    // strings are escaped, so the newline added at the end is the only one and a script can read
    // line by line.
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value) + "\n";
}

std::string notice_text_line(const IResponse& message) {
    const InformationRecord r = read_notice(message);
    return "[" + r.SendTime + "] " + r.FromCity + " -> " + r.ToCity + " | " + r.Message +
           " | Tel: " + r.Phone + "\n";
}

std::string notice_json_line(const IResponse& message) {
    const InformationRecord r = read_notice(message);
    Json::Value value(Json::objectValue);
    // The sign goes out with the record's fields so that a script can tell live notices from
    // others in the same stream.
    value["sign"] = message.get_sign();
    value["ID"] = r.ID;
    value["LineNum"] = r.LineNum;
    value["TypeID"] = r.TypeID;
    value["UserID"] = r.UserID;
    value["CityID"] = r.CityID;
    value["GlobalID"] = r.GlobalID;
    value["FromCity"] = r.FromCity;
    value["ToCity"] = r.ToCity;
    value["Message"] = r.Message;
    value["Phone"] = r.Phone;
    value["SendTime"] = r.SendTime;
    value["State"] = r.State;
    value["Ico"] = r.Ico;
    value["Loc"] = r.Loc;
    value["Ext"] = r.Ext;
    return json_line(value);
}

std::string service_notice_text_line(const IResponse& message) {
    return "[通知] " + message.get_string("Title") + " | " + message.get_string("Content") + "\n";
}

std::string service_notice_json_line(const IResponse& message) {
    Json::Value value(Json::objectValue);
    value["sign"] = message.get_sign();
    value["Title"] = message.get_string("Title");
    value["Content"] = message.get_string("Content");
    return json_line(value);
}

std::string answer_text(const CPPSotp2& message) {
    std::string text = "result " + std::to_string(message.get_result()) + "\n";
    // Parameters are printed in the order the message holds them, and a name that occurs twice
    // gives two lines.
    for (const cgcParameter& p : message.parameters().items()) {
        text += p.name() + ": " + p.as_string() + "\n";
    }
    return text;
}

std::string answer_json_line(const CPPSotp2& message) {
    Json::Value value(Json::objectValue);
    value["sign"] = message.get_sign();
    value["result"] = message.get_result();
    // Here the name is the key, so of two parameters with the same name the later value stays.
    for (const cgcParameter& p : message.parameters().items()) {
        // The parameter's type decides the JSON type: an Int 5 is written as 5, while a parameter
        // of another type with the text 5 is written as "5".
        if (p.type() == ParameterType::Int) {
            value[p.name()] = p.as_int();
        } else {
            value[p.name()] = p.as_string();
        }
    }
    return json_line(value);
}

}  // namespace kemo::cli
