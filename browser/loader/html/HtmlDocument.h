// Document construction: the page-loading task's one entry for creating and feeding documents (HTML
// data in pieces, plain text, an image, style text, text written by a script, script text) and for
// the history changes around them, which drop the documents they replace (a document the layout still
// shows is destroyed once the layout has freed its boxes).
#pragma once

#include "browser/loader/html/HtmlParser.h"
#include "browser/loader/page/PsMachine.h"

ps_DomBuildResult* html_domBuild(const ps_DomBuild* request);
// The task's parser contexts (none before the first document).
html_ParserList* html_parserList();
// Called by the layout, under the document-tree lock, when it lets go of a box that showed documents
// (a document box freed or reset, a frame's box unbound): their layout box pointers are cleared, and
// every document dropped meanwhile that no box shows any more, kept for the boxes made of its nodes, is
// destroyed now.
void html_releaseLayoutBox(const void* box);
