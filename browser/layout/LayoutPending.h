// The layout task's entry, until the layout task is built. Whoever builds it deletes what it replaces
// here and declares it in its own header.
//
// The stand-in answers the page-loading task as the layout task does and lays out nothing: the start
// (0x0301) with PS_EV_LAYOUT_READY, a stop of the shown page (0x0304) with PS_EV_LAYOUT_STOPPED, a
// complete document (0x0303 with word 4 = 1) with PS_EV_DOC_SHOWN and 0x3C, a script to run (0x030B)
// with PS_EV_SCRIPT_DONE and a zeroed record, and the terminate request (0x0302) with
// PS_EV_LAYOUT_EXIT, after which its thread ends. Every other payload is freed.
#pragma once

void* lo_main(void* unused);
