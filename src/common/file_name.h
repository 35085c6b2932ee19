#pragma once
// The parts of a file name that choose formats and name outputs. Only the
// last component of a path has an extension: a dot in a directory name
// ("projects.old/rom") or a name that only starts with a dot ("./prog",
// ".profile") has none.
#include <string>

// The extension of the path's file name with its dot (".bin"); "" when the
// file name has none.
std::string extensionOf(const std::string& path);

// The path with the extension of its file name replaced by `extension`
// ("" removes it); a file name without one gets `extension` appended. The
// directory part stays as it is, so the result lies beside the path.
std::string withExtension(const std::string& path, const std::string& extension);

// The name as it may stand in a text (a header, a comment, a page): each
// control character as \t or \xNN, so that no name can begin a line of its
// own; every other byte, UTF-8 included, as it is.
std::string escapedName(const std::string& name);
