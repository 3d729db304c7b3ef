#!/usr/bin/env python3
"""A stand-in for the island's online service on the loopback interface, for the tests and for trying
netquj by hand.

Usage: service_standin.py FOLDER [--seed FILE] [--port N]

Listens on 127.0.0.1 (a free port unless --port) and prints one line:
  READY port=P
then serves until it is killed. netquj reaches it with QUJ_ONLINE_HOST=127.0.0.1:P.

Every request is logged to FOLDER/log.txt before it is answered:
  REQ 0 <method> <target>
  H <name>: <value>     (one per header line)
  B <body in hex>
  .
Endpoints (form bodies are Shift-JIS, cut at the first zero byte; %XX escapes are decoded):
  GET  bgcolor.php?uid=U, top.php?uid=U    small pages of the service
  GET  proc.php?uid=U                      a service page with "proc:" links (prize, bet, mileage) and
                                           the two downloads
  GET  word/cross.bin, jigsaw/pic.bin       downloads (application/x-psp): a crossword record of 9,816
                                           bytes (side 5, no clue), a jigsaw header "20051225" and a
                                           picture of 1,024 bytes; word/short.bin is 100 bytes short
  GET  prize.php?answer=ok|ng&money=N       a prize's confirmation: "OK=" or "NG=" and the Base64 of
                                           the page to show (prizeok.php / prizeng.php, "?money=")
  POST setuserinfo.php                     uid, handle, mileage, money kept; "OK"
  POST receivemail.php                     uid: the oldest mail addressed to uid as key lines, or "OK"
                                           uid&del_id: that mail deleted; "OK"
  POST receivebottlemail.php               the same over the bottle mails not thrown by uid
  POST sendmail.php                        a mail for the addressee (sender=32 hex digits); "OK"
  POST sendbottlemail.php                  a bottle mail into the sea; "OK"
The seed file (JSON) fills the mail boxes and may refuse endpoints:
  {"mail": {"<uid>": [{"fromuser": "...", "date": "2005/11/25", "handle": "...", "message": "...",
   "item": 3}, ...]}, "bottle": [{...}], "refuse": ["sendmail.php"], "long": {"receivemail.php": 1500},
   "top": "proc", "away": "http://127.0.0.1:P", "away_page": "<html>..."}
("long" pads the endpoint's replies, other than to a del_id, with a last line of x to that many bytes;
"top": "proc" makes top.php serve the page of proc.php; "top": "file" a page with a file
control and a link below it; "away": "http://HOST:PORT" a page whose links leave the service for that
site, one directly (to away-link, serving "away_page" as its body) and one through redirect.php?to=URL
(a 302 to URL), and one that stays (top.php?again=1); "slow": MS sends the body of every answer to a
GET MS milliseconds after its headers, as a busy machine may; "pages": {"/PATH": "<html>..."} answers a
GET or POST of PATH, whatever its query, with that page, before any endpoint above; "files":
{"/PATH": "FILE"} answers a GET of PATH with the bytes of FILE, typed by its extension (.png, .gif,
.jpg).)
Texts of the seed are written to the wire in Shift-JIS.
"""
import base64
import http.server
import json
import os
import socketserver
import sys
import threading
import time
import urllib.parse

LOCK = threading.RLock()
STATE = {'mail': {}, 'bottle': [], 'users': {}, 'refuse': set(), 'long': {}, 'next': 1, 'top_proc': False, 'top_file': False,
         'away': '', 'away_page': '', 'slow': 0, 'pages': {}, 'files': {}}
FILE_TYPES = {'.png': 'image/png', '.gif': 'image/gif', '.jpg': 'image/jpeg'}
LOG = None


def form(body):
    """The fields of a form body (bytes), values kept as bytes."""
    body = body.split(b'\0', 1)[0]
    out = {}
    for part in body.split(b'&'):
        key, _, value = part.partition(b'=')
        out[key.decode('latin-1')] = urllib.parse.unquote_to_bytes(value)
    return out


def new_mail(fields):
    with LOCK:
        n = STATE['next']
        STATE['next'] += 1
    mail = dict(fields)
    mail['id'] = 'm%d' % n
    return mail


def mail_text(mail):
    def text(value):
        return value if isinstance(value, bytes) else str(value).encode('shift_jis')
    lines = [b'id=' + text(mail['id']), b'fromuser=' + text(mail.get('fromuser', 'SYSTEMMAIL')),
             b'date=' + text(mail.get('date', '2006/07/15')), b'handle=' + text(mail.get('handle', '')),
             b'message=' + text(mail.get('message', '')), b'item=' + text(mail.get('item', -1))]
    return b'\n'.join(lines)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def answer(self, body, kind='text/plain'):
        self.send_response(200)
        self.send_header('Content-Type', kind)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        if STATE['slow'] and self.command == 'GET':
            self.wfile.flush()
            time.sleep(STATE['slow'] / 1000.0)
        self.wfile.write(body)

    def record(self, body):
        with LOCK:
            LOG.write('REQ 0 %s %s\n' % (self.command, self.path))
            for name, value in self.headers.items():
                LOG.write('H %s: %s\n' % (name, value))
            LOG.write('B %s\n.\n' % body.hex())
            LOG.flush()

    def served(self, path):
        """Answers a page or file of the seed; False when the path is none of them."""
        if path in STATE['pages']:
            self.answer(STATE['pages'][path].encode('shift_jis'), 'text/html; charset=Shift_JIS')
            return True
        if path in STATE['files'] and self.command == 'GET':
            name = STATE['files'][path]
            with open(name, 'rb') as f:
                self.answer(f.read(), FILE_TYPES.get(os.path.splitext(name)[1].lower(), 'application/octet-stream'))
            return True
        return False

    def do_GET(self):
        self.record(b'')
        url = urllib.parse.urlsplit(self.path)
        uid = urllib.parse.parse_qs(url.query).get('uid', [''])[0]
        if self.served(url.path):
            return
        if url.path == '/bgcolor.php':
            page = ('<html><body bgcolor="#FFFFFF"><p>Welcome, %s</p>'
                    '<a href="top.php?uid=%s">top</a></body></html>' % (uid, uid))
        elif url.path == '/top.php' and STATE['top_file'] and not url.query.startswith('after'):
            page = ('<html><body><form><input type=file name=f></form>'
                    '<a href="top.php?after=file">after</a></body></html>')
        elif url.path == '/top.php' and STATE['away'] and not url.query.startswith('again'):
            # Ways out of the service to another site: a link, a link through a redirect of the
            # service, and a link within the service.
            away = STATE['away']
            html = '&h=Content-Type:text/html'
            page = ('<html><body style="margin: 0"><p><a href="%s/away-link?body=%s%s">away</a></p>'
                    '<p><a href="redirect.php?to=%s">hop</a></p>'
                    '<p><a href="top.php?again=1">again</a></p></body></html>'
                    % (away, urllib.parse.quote(STATE['away_page'], safe=''), html,
                       urllib.parse.quote(away + '/away-redirect?body=x' + html, safe='')))
        elif url.path == '/redirect.php':
            self.send_response(302)
            self.send_header('Location', urllib.parse.parse_qs(url.query).get('to', [''])[0])
            self.send_header('Content-Length', '0')
            self.end_headers()
            return
        elif url.path == '/top.php' and not STATE['top_proc']:
            # The player's id is not shown: it differs from save to save.
            page = '<html><body bgcolor="#FFE0A0"><h1>top</h1><p>吉吉島へようこそ！ ｼﾏ ΑΩ １２３</p></body></html>'
            self.answer(page.encode('shift_jis'), 'text/html; charset=Shift_JIS')
            return
        elif url.path in ('/proc.php', '/top.php'):
            host = self.headers.get('Host', '')
            ret = base64.b64encode(('http://%s/prize.php?answer=ok' % host).encode('ascii')).decode('ascii')
            prize = base64.b64encode(b'ABCDEFGH,100\tABCDEFGH,50').decode('ascii')
            ok = base64.b64encode(('http://%s/top.php?bet=ok' % host).encode('ascii')).decode('ascii')
            ng = base64.b64encode(('http://%s/top.php?bet=ng' % host).encode('ascii')).decode('ascii')
            page = ('<html><body><a href="proc://prize?returl=%s&value=%s">prize</a> '
                    '<a href="proc://bet?bet1=100&bet2=0&bet3=0&bet4=0&bet5=0&bet6=0&urlok=%s&urlng=%s">bet</a> '
                    '<a href="proc://mileage?mileage=00000000000000000000000000000155&returl=%s">mileage</a> '
                    '<a href="word/cross.bin">crossword</a> <a href="jigsaw/pic.bin">jigsaw</a>'
                    '</body></html>' % (ret, prize, ok, ng, ok))
        elif url.path in ('/word/cross.bin', '/word/short.bin', '/jigsaw/pic.bin'):
            if url.path.startswith('/word/'):
                body = (5).to_bytes(4, 'little') + bytes(9816 - 4)
                if url.path == '/word/short.bin':
                    body = body[:-100]
            else:
                body = b'20051225'.ljust(32, b'\0') + bytes((i * 7) & 0xff for i in range(1024))
            self.answer(body, 'application/x-psp')
            return
        elif url.path == '/prize.php':
            answer = urllib.parse.parse_qs(url.query).get('answer', ['ok'])[0]
            page = 'http://%s/prize%s.php?money=' % (self.headers.get('Host', ''), answer)
            key = b'OK=' if answer == 'ok' else b'NG='
            self.answer(key + base64.b64encode(page.encode('ascii')) + b'\n')
            return
        else:
            self.send_response(404)
            self.send_header('Content-Length', '0')
            self.end_headers()
            return
        self.answer(page.encode('ascii'), 'text/html')

    def do_POST(self):
        length = int(self.headers.get('Content-Length', '0'))
        body = self.rfile.read(length)
        self.record(body)
        if self.served(urllib.parse.urlsplit(self.path).path):
            return
        name = urllib.parse.urlsplit(self.path).path.lstrip('/')
        if name in STATE['refuse']:
            self.answer(b'NG')
            return
        f = form(body)
        uid = f.get('uid', b'').decode('latin-1')
        reply = b'OK'
        with LOCK:
            if name == 'setuserinfo.php':
                STATE['users'][uid] = f
            elif name in ('receivemail.php', 'receivebottlemail.php'):
                box = STATE['mail'].setdefault(uid, []) if name == 'receivemail.php' else \
                    [m for m in STATE['bottle'] if m.get('thrower') != uid]
                if 'del_id' in f:
                    gone = f['del_id'].decode('latin-1')
                    STATE['mail'][uid] = [m for m in STATE['mail'].get(uid, []) if m['id'] != gone]
                    STATE['bottle'] = [m for m in STATE['bottle'] if m['id'] != gone]
                elif box:
                    reply = mail_text(box[0])
            elif name == 'sendmail.php':
                to = f.get('sender', b'').decode('latin-1')
                STATE['mail'].setdefault(to, []).append(new_mail(
                    {'fromuser': uid, 'handle': f.get('handle', b''), 'message': f.get('message', b''),
                     'item': f.get('item', b'-1')}))
            elif name == 'sendbottlemail.php':
                STATE['bottle'].append(new_mail(
                    {'fromuser': uid, 'thrower': uid, 'handle': f.get('handle', b''),
                     'message': f.get('message', b''), 'item': f.get('item', b'-1')}))
            else:
                reply = b'NG'
        size = STATE['long'].get(name, 0)
        if size and 'del_id' not in f:
            reply += b'\n' + b'x' * max(0, size - len(reply) - 1)
        self.answer(reply)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    global LOG
    args = sys.argv[1:]
    if not args:
        sys.exit('usage: service_standin.py FOLDER [--seed FILE] [--port N]')
    folder, port = args[0], 0
    if '--port' in args:
        port = int(args[args.index('--port') + 1])
    if '--seed' in args:
        with open(args[args.index('--seed') + 1], encoding='utf-8') as f:
            seed = json.load(f)
        for uid, mails in seed.get('mail', {}).items():
            STATE['mail'][uid] = [new_mail(m) for m in mails]
        STATE['bottle'] = [new_mail(m) for m in seed.get('bottle', [])]
        STATE['refuse'] = set(seed.get('refuse', []))
        STATE['long'] = seed.get('long', {})
        STATE['top_proc'] = seed.get('top') == 'proc'
        STATE['top_file'] = seed.get('top') == 'file'
        STATE['away'] = seed.get('away', '')
        STATE['away_page'] = seed.get('away_page', '')
        STATE['slow'] = int(seed.get('slow', 0))
        STATE['pages'] = seed.get('pages', {})
        STATE['files'] = seed.get('files', {})
    os.makedirs(folder, exist_ok=True)
    LOG = open(os.path.join(folder, 'log.txt'), 'w')
    server = Server(('127.0.0.1', port), Handler)
    print('READY port=%d' % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == '__main__':
    main()
