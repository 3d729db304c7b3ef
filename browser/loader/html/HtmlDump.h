// A text dump of a document tree for people and fixtures: one line a node, indented two blanks a level;
// elements by name with their attributes (a name alone when the value is empty), text in double quotes with \n, \r, \t,
// \" and \\ escaped; everything in UTF-8.
#pragma once

#include <string>

#include "browser/loader/dom/DomNode.h"

std::string html_dumpTree(dom_Node* root);
