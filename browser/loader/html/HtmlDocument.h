// Document construction: the page-loading task's one entry for creating and feeding documents (HTML
// data in pieces, plain text, an image, style text, text written by a script, script text) and for
// the history changes around them, which drop the documents they replace.
#pragma once

#include "browser/loader/html/HtmlParser.h"
#include "browser/loader/page/PsMachine.h"

ps_DomBuildResult* html_domBuild(const ps_DomBuild* request);
// The task's parser contexts (none before the first document).
html_ParserList* html_parserList();
