/*
 * Turns the named parameters of a login answer into an AccountRecord. Most fields are taken over
 * exactly as received; the gender code becomes display text through gender_text, the keywords
 * become a vocabulary row, and the two numeric limits are adjusted, so a caller reads usable
 * values without knowing the wire's conventions.
 */
#include "account_record.h"

#include <algorithm>

#include "info/keyword_list.h"
#include "response.h"

namespace kemo {

std::string gender_text(const std::string& code) {
    if (code == "0") return "";
    if (code == "1") return "男";
    if (code == "2") return "女";
    // Passing unknown codes through also keeps a text such as "男" unchanged.
    return code;
}

AccountRecord decode_account(const IResponse& a) {
    AccountRecord r;
    r.account = a.get_string("Account");
    r.user_id = a.get_int("UserID");
    r.name = a.get_string("Name");
    r.rank = a.get_string("Rank");
    r.city = a.get_string("City");
    r.town = a.get_string("Town");
    r.create_city = a.get_string("CreateCity");
    r.default_city = a.get_string("DefaultCity");
    r.phone1 = a.get_string("Phone1");
    r.phone2 = a.get_string("Phone2");
    r.mobile = a.get_string("Mobile");
    r.net_phone = a.get_string("NetPhone");
    r.user_type = a.get_string("UserType");
    r.gender = gender_text(a.get_string("Gender"));
    r.card_id = a.get_string("CardID");
    r.company = a.get_string("Company");
    r.credit_site = a.get_string("CreditSite");
    r.yellow_pages = a.get_string("YellowPages");
    r.web_site = a.get_string("WebSite");
    r.address = a.get_string("Address");
    r.real_name = a.get_string("RealName");
    // 0 means the default. A negative interval is as meaningless, and one of more than a
    // day would keep the user from publishing for longer than any rule of the service.
    r.send_interval = a.get_int("SendInterval");
    // The struct's initial 60 was overwritten by the read above, so an absent parameter needs the
    // default again here. With the cap that follows, -5 ends as 60 and 100000 as 86400.
    if (r.send_interval <= 0) r.send_interval = 60;
    r.send_interval = std::min(r.send_interval, kMaxSendInterval);
    r.max_resend = a.get_int("MaxReSendList");
    // An absent parameter reads as 0 and gets 10 here.
    if (r.max_resend == 0) r.max_resend = 10;
    r.vip_id = a.get_string("VIPID");
    r.number = a.get_string("Number");
    r.local_keywords = CKeyWordList::local_keyword_row(a.get_string("LocalKeyWord"));
    r.client_ip = a.get_string("ClientIP");
    r.client_key = a.get_string("ClientKey");
    return r;
}

}  // namespace kemo
