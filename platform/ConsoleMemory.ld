/* Console memory as lld lays it out (QUJ_LINKER=lld, platform/CMakeLists.txt): the two regions at their
   fixed addresses after the program's own sections, each a segment of its own, and the program's end
   (_end) where its own sections end, as the system linker places them with --section-start. lld alone
   would put them before the program and the program right after them. */
SECTIONS
{
  .console_vram 0x04000000 (NOLOAD) : AT(0x04000000) { *(.console_vram) }
  .console_main 0x08000000 (NOLOAD) : AT(0x08000000) { *(.console_main) }
}
INSERT AFTER .bss;
_end = ADDR(.bss) + SIZEOF(.bss);
