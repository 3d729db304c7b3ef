// The program variant, fixed when a program is linked: the application-mode program (quj) or the
// browser-mode program (netquj). Each program links the variant library of its folder under apps/,
// which defines this record; code that differs between the programs asks it.
#pragma once

enum GxoProgramKind {
  GXO_PROGRAM_APP = 0,      // quj: the island game
  GXO_PROGRAM_BROWSER = 1,  // netquj: the game with the browser and the online services
};

extern const GxoProgramKind gxoProgramKind;

inline bool GxoIsAppMode() { return gxoProgramKind == GXO_PROGRAM_APP; }
inline bool GxoIsBrowserMode() { return gxoProgramKind == GXO_PROGRAM_BROWSER; }
