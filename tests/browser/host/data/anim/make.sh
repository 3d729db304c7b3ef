#!/bin/sh
# Makes the animation fixtures with ImageMagick (Debian's imagemagick package) and, for each, the
# reference: ImageMagick's own composition of every frame (-coalesce), frames stacked top to bottom in
# one RGBA PNG. Run in this folder; the files are committed, so the tests do not need ImageMagick.
set -e
# Frames on a 16 x 12 screen: a full first frame, then a sprite with transparent pixels at an offset,
# then a small square; the sprite's disposal differs between the files.
anim() {
  convert -delay 10 -dispose None -size 16x12 xc:#C02040 -fill '#2040C0' -draw 'rectangle 0,0 7,5' \
    -delay 20 -dispose "$1" \( -size 8x6 xc:none -fill '#20C040' -draw 'rectangle 1,1 6,4' \
    -fill '#F0F0F0' -draw 'point 3,2' -repage "+$2" \) \
    -delay 30 -dispose None \( -size "$3" xc:'#E0E000' -repage "+$4" \) \
    -loop "$5" "$6"
}
anim None 4+3 5x5 10+6 1 anim_keep.gif  # loop 1: played once, no looping extension
anim Background 4+3 4x4 0+8 0 anim_background.gif
anim Previous 6+5 3x3 12+1 2 anim_previous.gif
# A first frame smaller than the screen and away from its corner, then a frame reaching past the
# screen's right and bottom edges.
convert -delay 10 -dispose None \( -size 8x6 xc:none -fill '#20C040' -draw 'rectangle 1,1 6,4' \
  -repage 16x12+5+4 \) -delay 10 -dispose None \( -size 6x6 xc:'#0000FF' -repage 16x12+13+9 \) \
  -loop 0 anim_offset.gif
for f in anim_keep anim_background anim_previous anim_offset; do
  convert $f.gif -coalesce +repage -append +repage PNG32:$f.ref.png
done
# A still picture.
convert -size 5x3 xc:'#20C040' still.gif
