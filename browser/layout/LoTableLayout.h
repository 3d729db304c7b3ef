// Table layout in the layout pass: measuring (minimum and maximum widths of cells and tables),
// column widths, cell widths and places, row heights. The layout pass calls the start handlers when
// it enters a table, row or cell and the end handlers when it leaves a cell or table.
#pragma once

#include "browser/layout/LoBox.h"

struct lo_LayoutContext;

// Measures the table; 0, or -1 when it has no columns (outputs 0). Output pointers may be NULL.
int lo_tableMinMax(lo_LayoutContext* ctx, lo_Box* table, int* outMin, int* outMax, int* outChanged, int available);
int lo_tableGetMinMax(lo_LayoutContext* ctx, lo_Box* table, int* outMin, int* outMax, int available);
// A cell's narrowest and widest content, its borders and padding included.
int lo_cellMinWidth(lo_LayoutContext* ctx, lo_Box* cell, int available);
int lo_cellMaxWidth(lo_LayoutContext* ctx, lo_Box* cell, int available);
// The table width and every column's final width, then the cell widths; container is the content
// width of the table's containing block (percent widths).
void lo_tableLayoutColumns(lo_LayoutContext* ctx, lo_Box* table, int available, int container);
void lo_tableSetCellWidths(lo_Box* table);
void lo_tableLayoutRows(lo_Box* table);

void lo_tableStart(lo_LayoutContext* ctx, lo_Box* table);
void lo_rowStart(lo_LayoutContext* ctx, lo_Box* row);
void lo_cellStart(lo_LayoutContext* ctx, lo_Box* cell);
void lo_cellEnd(lo_LayoutContext* ctx, lo_Box* cell);
void lo_tableEnd(lo_LayoutContext* ctx, lo_Box* table);
