#!/usr/bin/env python3
"""Writes rule1.png to rule4.png, the four pictures of the online service's terms of use (512 x 512,
two colours, 360 x 512 used), with glyphs from Debian's unifont (unifont_jp.hex). Run by hand after a
change; the build reads what it wrote.

The rules are 120 strips of 16 rows, one line of text each (at most 22 characters, 4 texels from the
strip's left): strip s is in picture s / 32 at rows 16 (s % 32) to 16 (s % 32) + 16.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..'))
from png_source import write_png  # noqa: E402
from unifont import glyph_pixels  # noqa: E402

PAPER = (255, 255, 255, 255)
INK = (30, 30, 60, 255)
SIZE = 512
STRIPS = 120

RULES = """オンラインサービス利用規約

この規約は、吉吉島オンラインサービス
（以下「本サービス」）の利用について
定めるものです。本サービスを利用する
前に、かならずお読みください。

第１条（同意）
本サービスを利用した方は、この規約に
同意したものとみなします。

第２条（登録）
本サービスの利用には、ゲームの中での
利用者登録が必要です。登録した名前は
ほかの利用者に表示されることがあります。

第３条（ボトルメール）
ボトルメールは、ほかの利用者に届く
ことがあります。住所や電話番号など、
あなたや友達のことがわかることは
書かないでください。

第４条（禁止事項）
つぎのことをしてはいけません。
・ほかの利用者をきずつけること
・ほかの利用者になりすますこと
・本サービスの運営をさまたげること
・法律や決まりにそむくこと

第５条（アイテム）
ボトルメールにそえたアイテムは、
とどいた相手のものになります。
送ったアイテムはもどりません。

第６条（サービスの変更）
本サービスの内容は、予告なく変更
したり、終了したりすることがあります。

第７条（通信）
本サービスの利用には、無線ＬＡＮの
接続が必要です。通信にかかる費用は
利用者の負担となります。

第８条（データ）
本サービスでやりとりしたデータは、
ゲームをセーブしたときに保存されます。
セーブしないで終えると、受け取った
ボトルメールが失われることがあります。

第９条（責任）
本サービスの利用によって生じた
損害について、運営者は責任を
負わないものとします。

第１０条（保護者の方へ）
お子様が本サービスを利用するときは、
保護者の方がこの規約をお読みになり、
利用についてお話しください。

第１１条（規約の変更）
この規約は、必要に応じて変更する
ことがあります。変更後の規約は、
本サービスの画面でお知らせします。

以上の内容をよくお読みのうえ、
同意する場合は「同意する」を、
同意しない場合は「同意しない」を
えらんでください。
""".split('\n')


def main():
    lines = (RULES + [''] * STRIPS)[:STRIPS]
    pictures = [[[PAPER] * SIZE for _ in range(SIZE)] for _ in range(4)]
    for s, text in enumerate(lines):
        assert len(text) <= 22, text
        pix = pictures[s // 32]
        x, y0 = 4, 16 * (s % 32)
        for ch in text:
            width, on = glyph_pixels(ch)
            for (c, r) in on:
                if x + c < 360:
                    pix[y0 + r][x + c] = INK
            x += width
    for k, pix in enumerate(pictures):
        write_png(os.path.join(HERE, 'rule%d.png' % (k + 1)), SIZE, SIZE, lambda x, y, p=pix: p[y][x])


if __name__ == '__main__':
    main()
