/*
 * Rewrites the separators in search keywords and composes the one-line texts that describe a
 * search. Keyword boxes and displayed keys share one left-to-right scan, replace_separators, and
 * differ in the replacement character and in which marks count as separators. The two menu texts
 * first cut each value with ellipsize.
 */
#include "text/search_keywords.h"

#include "text/ellipsize.h"

namespace kemo {
namespace {

constexpr std::size_t kMenuValueBytes = 20;

// The separators of a keyword box, longest first so that a full-width one is never
// taken apart.
constexpr std::string_view kSeparators[] = {"；", "，", ";", ",", " "};

std::string replace_separators(std::string_view text, char with, bool keep_ascii_comma,
                               bool only_ascii_marks) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        bool replaced = false;
        for (std::string_view sep : kSeparators) {
            if (only_ascii_marks && sep != ";" && sep != ",") continue;
            // Near the end substr returns fewer bytes, so a three-byte separator simply does not
            // match there. With '|', "a, b" becomes "a||b": the comma and the blank are replaced
            // one by one.
            if (text.substr(i, sep.size()) != sep) continue;
            out += (keep_ascii_comma && sep == ",") ? ',' : with;
            i += sep.size();
            replaced = true;
            break;
        }
        // Copying single bytes keeps multi-byte characters whole, because no separator can match
        // starting inside one.
        if (!replaced) out += text[i++];
    }
    return out;
}

// "," and ";" only: how a stored search's keys are shown.
std::string shown_keys(std::string_view key, char with) {
    return replace_separators(key, with, false, true);
}

}  // namespace

std::string normalise_keywords(std::string_view text, KeywordJoin join) {
    switch (join) {
        case KeywordJoin::Bars:
            return replace_separators(text, '|', false, false);
        case KeywordJoin::Pluses:
            return replace_separators(text, '+', false, false);
        case KeywordJoin::Commas:
            return replace_separators(text, ',', true, false);
    }
    // Reached only by a value outside the three enumerators.
    return std::string(text);
}

std::string search_condition_text(std::string_view city, std::string_view key1,
                                  std::string_view key2) {
    return "在[" + std::string(city) + "]中搜索[" + shown_keys(key1, '|') + "]+[" +
           shown_keys(key2, '+') + "]";
}

std::string saved_search_item_text(int number, std::string_view city, std::string_view key1,
                                   std::string_view key2) {
    // A value takes at most 23 GBK bytes, 20 and the dots; shown_keys swaps one byte for one and
    // keeps that width.
    return std::to_string(number) + "." +
           search_condition_text(ellipsize(city, kMenuValueBytes), ellipsize(key1, kMenuValueBytes),
                                 ellipsize(key2, kMenuValueBytes));
}

std::string history_item_text(std::string_view city, std::string_view key1, std::string_view key2) {
    std::string text =
        "[" + ellipsize(city, kMenuValueBytes) + "] " + ellipsize(key1, kMenuValueBytes);
    // The keys keep their own separators here, unlike in search_condition_text.
    if (!key2.empty()) text += "," + ellipsize(key2, kMenuValueBytes);
    return text;
}

}  // namespace kemo
