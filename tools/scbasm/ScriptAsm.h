// The script assembler and disassembler: event scripts written as text become script files (.scb)
// and back.
//
// Source, one statement a line; '#' starts a comment line; leading blanks are ignored:
//   text NAME "TEXT" [name "NAME"] [at N]
//                     a script text (UTF-8, at most 639 Shift-JIS bytes, only known tags), numbered
//                     from 0 in order or at N; `name` gives the message-name dial its entry (at most
//                     7 bytes); records refer to it by NAME
//   COMMAND ARG...    a record: a handler name with or without "scp" (Talk, scpTalk, If) or
//                     "cmd NUMBER"; up to nine arguments, each a number, a text NAME or an @label
//   Label @NAME       a label (command 7); Goto @NAME jumps to it; "@L12" is label number 12, other
//                     names get numbers after the highest such one
//   count N           the record count word, when it is more than the records written (those after
//                     them are zero)
//   data text SIZE "TEXT" | data int32 V... | data bytes HH... | data zero N | data at OFFSET
//                     the data area (after the text names): a Shift-JIS text in a slot of SIZE bytes,
//                     32-bit words, bytes, zeros, or zeros up to an offset from the area's start
//   data SHAPE INDEX... FIELD...
//                     a typed record at the place its index gives (records may come in any order but
//                     never overlap what was written before); fields are numbers or quoted texts:
//                       quiz Q ANSWER MODE "QUESTION" "CHOICES"         quiz/exam question 0-749
//                       psy Q KIND TRAIT PIC1 PIC2 PIC3 POINTS0 POINTS1 POINTS2 "QUESTION" "CHOICES"
//                           "AFTER" "COMMENT0" "COMMENT1" "COMMENT2"   psychology question 0-149
//                       trait T LEVEL "TEXT"                            psychology trait 0-19, level 1-3
//                       kensa Q TRAIT "QUESTION"                        examination question 0-289
//                       kensaresult E "TYPE" "DESCRIPTION"              examination result 0-47
//                       tarot K "TEXT0" "TEXT1" "TEXT2"                 tarot entry
//                       question K "QUESTION" "A0-1" "A0-2" "A0-3" "A1-1" "A1-2" "A1-3"
//                       colour C SLOT "TEXT"                            colour 0-11, slot 0-19
//                     each text at most its slot's size less one byte (choices: rows joined by "<n>")
// In quoted texts \" \\ and \xHH (a raw byte) are escapes.
// If, IfWork, Else and EndIf must nest (those written as "cmd N" are not checked); a Goto to an @label
// needs its label; every failure names its line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Assembles a source into a script file. On failure returns false with "line N: reason".
bool AssembleScript(const std::string& source, std::vector<uint8_t>* file, std::string* error);

// Disassembles a script file into source that assembles back into the same program, texts, names and
// data area (what never runs or shows is left out: records after the count, bytes after a text's end).
// Refuses a file that fails the game's load check.
bool DisassembleScript(const std::vector<uint8_t>& file, std::string* source, std::string* error);

// The built-in item script as a script file (the records the program carries, count 520).
std::vector<uint8_t> ItemScriptFile();
