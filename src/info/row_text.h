#pragma once
// The one-line mark-up text of a row of an information list, composed anew at every
// paint from the record and what the row's owner (the list) says about colours, fonts,
// keywords and the telephone.
//
// Text that comes from the network (FromCity, Message, Phone, SendTime) is written so
// the mark-up parser shows it literally: a notice cannot add tags, links or pictures to
// its own row.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kemo {

struct InformationRecord;
class IMessageOwnerUI;
class BlockList;
struct RecordExtras;

// Shown for a row whose telephone part is empty.
inline constexpr std::string_view kDoubleClickForPhone = "请双击信息显示电话";
// Shown instead of a blocked publisher's notice.
inline constexpr std::string_view kBlockedText = "此信息已屏蔽";

// The short-number telephone filter: every run of 5 or 6 bytes that are digits or "-",
// each followed by one blank except a run that ends the text; runs of other lengths are
// dropped.
std::string short_number_phone(std::string_view phone);

// Appends `text` with every occurrence of each keyword, in list order, coloured with
// "{c #RRGGBB}...{/c}". The search is byte-wise and case-sensitive and resumes behind a
// coloured occurrence; a later keyword may match inside the text of an earlier one (the
// colours nest) but never inside the tags. Empty keywords, and keywords too long for a
// colour piece, take no part. The text itself is written literally.
void append_highlighted(std::string& out, std::string_view text,
                        const std::vector<std::string>& keywords, std::uint32_t keyword_color);

// The row text of `record`:
// - `owner` gives font, colours, keywords, telephone mode and which parts are shown;
// - `reference_city` is the account's reference city (AccountRecord::reference_city()),
//   which decides the leading local logo;
// - `publisher_blocked` replaces the row by the blocked text in red.
// A record with an empty Message gives the placeholder "Test" line.
std::string compose_row_text(const InformationRecord& record, const IMessageOwnerUI& owner,
                             std::string_view reference_city, bool publisher_blocked);

// The same from the record's "Ext" and "Ico" read beforehand (read_record_extras), which
// spares the JSON parsing at every paint.
std::string compose_row_text(const InformationRecord& record, const RecordExtras& extras,
                             const IMessageOwnerUI& owner, std::string_view reference_city,
                             bool publisher_blocked);

// The same, asking `blocks` whether the publisher is blocked.
std::string compose_row_text(const InformationRecord& record, const IMessageOwnerUI& owner,
                             std::string_view reference_city, BlockList& blocks);

}  // namespace kemo
