// A text picture of a tree, one node a line, for tests and the command-line tools.
//
//   #document
//     <HTML>
//       <BODY BGCOLOR="white" ID="x">
//         "some text\n"
//         <!-- a comment -->
//
// Each level indents by two spaces up to level 100; deeper lines keep that indent and start with
// "@<level> " instead, so the picture of a deep tree stays linear in size. Elements show their
// attributes in the map's order; texts are in double quotes with \\, \", \n, \r and \t escaped and
// other control units as \uXXXX; everything is UTF-8 (half of a surrogate pair alone shows as U+FFFD).
#pragma once

#include <string>

#include "browser/loader/dom/DomNode.h"

std::string dom_dumpTree(dom_Node* root);
