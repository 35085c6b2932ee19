#pragma once
// Text and names as they go into the page: markup characters escaped, and
// the bytes of a label, a comment or a string made valid UTF-8.
#include <string>
#include <string_view>

// Appends `text` as HTML text or attribute value: & < > " as entities,
// a well-formed UTF-8 sequence as it stands (a symbol file may be written
// in UTF-8), and any other byte, control characters included, as the
// machine's character for it (listing/character_set.h).
void appendHtmlText(std::string& out, std::string_view text);
std::string htmlText(std::string_view text);

// The element id of a label: the name itself when it holds only letters,
// digits and _ . ? @ $, so that page.html#PUTCHR works as typed; any other
// byte becomes ~ and two hexadecimal digits. Different names give
// different ids, an id needs no escaping in an attribute or a link, and
// none holds ':', which the page's own ids (lines, sections) use.
std::string anchorIdOf(std::string_view name);
