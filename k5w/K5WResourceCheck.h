// Whole-file checks of the engine's three resource formats, run before relocation.
//
// A file loaded from the disc is outside input: before any byte is changed, every reference that the
// relocation or the lookups follow must land inside the file, every count must stay within it, names
// must end inside it, box trees and chunk trees must be trees (no node or relocated word reached
// twice, bounded depth), and collision triangles must index vertices inside the file. Both forms are
// accepted: a file whose state word says it is relocated is checked as pointers into itself.
// Result: 0, 3 (bad content), or 4 (wrong model version or a rejected chunk type).
#pragma once

#include <cstdint>

struct K5WModel;
struct K5WMotion;
struct K5WCollision;

// Largest resource file the check accepts.
constexpr uint32_t kK5WMaxResourceSize = 16u << 20;
// Deepest chunk tree or box tree accepted.
constexpr int kK5WMaxTreeDepth = 64;

int K5WModel__CheckFile(const K5WModel* file, uint32_t size);
int K5WMotion__CheckFile(const K5WMotion* file, uint32_t size);
int K5WCollision__CheckFile(const K5WCollision* file, uint32_t size);
