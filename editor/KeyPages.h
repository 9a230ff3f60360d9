#pragma once
// The symbol keyboard's further pages, beside its first page of the 224
// code-page characters: the characters ASCII-art users reach for.

#include <QString>
#include <vector>

namespace tg {

struct KeyPage {
    const char* ObjectName; // the page button's objectName
    const char* Caption;    // its text
    std::vector<char32_t> Keys;
};

// The pages after the first, in the order of their buttons.
const std::vector<KeyPage>& KeyPages();

} // namespace tg
