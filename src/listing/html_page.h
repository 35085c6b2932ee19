#pragma once
// The frame of the page: an HTML5 document that holds everything it shows
// (style inline, pictures as data: URIs), needs no script and loads
// nothing, so it reads the same from a file on a machine without network.
#include <string>
#include <string_view>

// From the doctype to the opening <body>, with `title` escaped.
std::string pageHead(std::string_view title);
// Closes the body and the document.
std::string pageTail();
