#!/bin/sh
# Makes the pictures of the layout's picture tests with ImageMagick. Run in this folder; the files are
# committed, so the tests do not need ImageMagick.
set -e
# A 50 x 20 picture: a blue field with a yellow bar on its left.
convert -size 50x20 xc:'#2040C0' -fill '#F0E020' -draw 'rectangle 0,0 9,19' PNG24:photo50x20.png
# An 8 x 8 tile for backgrounds: a green square on light grey.
convert -size 8x8 xc:'#E0E0E0' -fill '#40A040' -draw 'rectangle 0,0 3,3' PNG24:tile8.png
# A 16 x 16 animation of two frames shown 0.1 s and 0.2 s, looping for ever.
convert -delay 10 -dispose None -size 16x16 xc:'#C02040' -delay 20 -dispose None -size 16x16 xc:'#20C040' \
  -loop 0 blink16.gif
