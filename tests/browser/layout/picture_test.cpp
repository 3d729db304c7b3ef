// Pictures of a page on a started view: one request per URL with its header text, pictures fitted to
// their image boxes and laid out again, broken, empty and refused pictures, answers for boxes that
// went away, image maps and their hit test, animation steps at fixed clock times, and the painted
// page with pictures, ALT placeholders and background pictures; list bullets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "browser/host/base/HstHistory.h"
#include "browser/host/os/EMem.h"
#include "browser/host/view/Draw.h"
#include "browser/host/view/ViewImage.h"
#include "browser/layout/LoAnim.h"
#include "browser/layout/LoBox.h"
#include "browser/layout/LoBuild.h"
#include "browser/layout/LoFocus.h"
#include "browser/layout/LoImage.h"
#include "browser/layout/LoInput.h"
#include "browser/layout/LoPaint.h"
#include "browser/layout/LoPicture.h"
#include "browser/layout/LoTask.h"
#include "browser/loader/dom/DomApi.h"
#include "browser/loader/dom/DomNode.h"
#include "browser/loader/net/IoManager.h"
#include "tests/browser/layout/PaintedPageFixture.h"

namespace {

const std::string kData = std::string(QUJ_SOURCE_DIR) + "/tests/browser/layout/data/pictures/";

// The events the pictures raise, as the script task is handed them: "type:ID" of the element.
std::vector<std::string> gHeard;

int HearEvent(ps_Body* body) {
  js_EventRecord record;
  memcpy(&record, static_cast<uint8_t*>(body->payload.get()) + 4, sizeof record);
  char* id = lo_getAttrText(static_cast<dom_Node*>(record.target.get()), "ID");
  const char* type = record.type == JS_EV_LOAD    ? "load"
                     : record.type == JS_EV_ERROR ? "error"
                     : record.type == JS_EV_ABORT ? "abort"
                                                  : "other";
  gHeard.push_back(std::string(type) + ":" + (id ? id : "?"));
  if (id) E_free(nullptr, id);
  return 0;  // no handler: the payload stays with the layout
}

class PictureTest : public lo_test::PaintedPageTest {
 protected:
  void SetUp() override {
    lo_test::PaintedPageTest::SetUp();
    lo_builtinPictures();
    lo_blinkPhase = LO_BLINK_SHOWN;
  }
  void TearDown() override {
    lo_dropRequests(&lo_state.requests, 0);
    lo_setScriptEntries(nullptr);
    lo_state.jsThread = 0;
    // the built-in pictures go before the view that made them
    lo_animTerm();
    lo_freeBuiltinPictures();
    lo_test::PaintedPageTest::TearDown();
    lo_state.flags = 0;
  }

  static std::vector<lo_Request*> PictureRequests() {
    std::vector<lo_Request*> out;
    for (lo_Request* r = lo_state.requests.head; r; r = r->next)
      if (r->destination == LO_TO_IOM) out.push_back(r);
    return out;
  }
  static lo_Request* RequestFor(const std::string& url) {
    for (lo_Request* r : PictureRequests())
      if (r->url && url == r->url) return r;
    return nullptr;
  }

  // The I/O manager's answer to the request of the URL: a response header and the body.
  static void Answer(const std::string& url, const std::string& body, int mode = LO_MODE_NORMAL,
                     int code = LO_IOM_DATA) {
    lo_Request* r = RequestFor(url);
    ASSERT_NE(r, nullptr) << url;
    const std::string response = "HTTP/1.0 200 OK\r\nContent-Type: image\r\n\r\n" + body;
    auto* payload = static_cast<char*>(E_malloc(nullptr, response.size()));
    ASSERT_NE(payload, nullptr);
    memcpy(payload, response.data(), response.size());
    ps_Body b{MQ_IOM, r->body.arg1, 0, code, 0, 0, int(response.size()), p32<void>(payload)};
    lo_pictureMessage(&b, mode);
  }

  // A script task that hears the events of every image of the page but the last.
  static void ListenToImages(lo_Box* document) {
    static lo_ScriptEntries entries{};
    entries.dispatchEvent = HearEvent;
    lo_setScriptEntries(&entries);
    lo_state.jsThread = 1;  // events go out only while a script thread is said to run
    gHeard.clear();
    const auto images = Boxes(document, LO_EL_IMG);
    for (size_t i = 0; i + 1 < images.size(); ++i) dom_setScriptObject(images[i]->node, images[i]->node);
  }

  static std::vector<lo_Box*> Boxes(lo_Box* root, int elementId) {
    std::vector<lo_Box*> out;
    if (root) lo_test::CollectBoxes(root, elementId, out);
    return out;
  }
  static lo_ImageData* Image(lo_Box* b) { return lo_imageDataOf(b); }

  static std::string Url(const char* name) { return std::string("http://island.example/dir/") + name; }

  std::string photo_ = ReadFile(kData + "photo50x20.png");
  std::string tile_ = ReadFile(kData + "tile8.png");
  std::string gif_ = ReadFile(kData + "blink16.gif");
};

TEST_F(PictureTest, OneRequestPerUrlAndEveryBoxGetsThePicture) {
  lo_Box* d = Show(
      "<body><img src=a.png><img src=a.png><img src=http://other.example/b.png>"
      "<div style=\"background-image: url(a.png)\">x</div></body>");
  ASSERT_NE(d, nullptr);
  const auto images = Boxes(d, LO_EL_IMG);
  ASSERT_EQ(images.size(), 3u);
  ASSERT_EQ(PictureRequests().size(), 2u) << "a.png once for two images and a background";
  ASSERT_NE(RequestFor(Url("a.png")), nullptr);

  // The payload is the I/O manager's request record: the URL, and the page's address as referrer for its
  // own site only.
  auto record = [](lo_Request* r) { return static_cast<const iom_RequestRecord*>(r->body.payload.get()); };
  const iom_RequestRecord* own = record(RequestFor(Url("a.png")));
  EXPECT_EQ(std::string(own->url, size_t(own->urlLength)), Url("a.png"));
  EXPECT_EQ(std::string(own->header, size_t(own->headerLength)), std::string("Referer: ") + kUrl);
  lo_Request* other = RequestFor("http://other.example/b.png");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(record(other)->headerLength, 0) << "no referrer to another site";
  EXPECT_EQ(record(other)->header, nullptr);

  Answer(Url("a.png"), photo_);
  for (int i : {0, 1}) {
    lo_ImageData* data = Image(images[size_t(i)]);
    EXPECT_EQ(data->state, LO_IMAGE_SHOWN) << i;
    EXPECT_EQ(data->width, 50);
    EXPECT_EQ(data->height, 20);
    EXPECT_EQ(images[size_t(i)]->flags & LO_BOXF_RESIZED, 0) << "laid out again";
  }
  EXPECT_EQ(images[1]->x, images[0]->x + images[0]->width) << "the line holds the new widths";
  const auto blocks = Boxes(d, LO_EL_DIV);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_NE(blocks[0]->style->bgPicture, nullptr);
  EXPECT_EQ(Image(images[2])->state, LO_IMAGE_NOTHING) << "still waiting";
  EXPECT_EQ(RequestFor(Url("a.png")), nullptr) << "answered and gone";
}

TEST_F(PictureTest, RequestHeadersStayWithThePagesOwnSite) {
  struct Case {
    const char *url, *origin, *referrer, *user, *password, *want;
  } cases[] = {
      {"http://a.example/p.gif", "http://a.example/x.html", "http://a.example/x.html", nullptr, nullptr,
       "Referer: http://a.example/x.html"},
      {"http://a.example/p.gif", "http://a.example/x.html", "http://a.example/x.html", "me", "pw",
       "Referer: http://a.example/x.html\r\nAuthorization: Basic me:pw"},
      {"http://a.example/p.gif", "http://a.example/x.html", nullptr, "me", "pw", "Authorization: Basic me:pw"},
      {"http://b.example/p.gif", "http://a.example/x.html", "http://a.example/x.html", "me", "pw", nullptr},
      {"https://a.example/p.gif", "http://a.example/x.html", "http://a.example/x.html", "me", "pw", nullptr},
      {"http://a.example:8080/p.gif", "http://a.example/x.html", "http://a.example/x.html", nullptr, nullptr, nullptr},
      {"http://A.EXAMPLE/p.gif", "http://a.example/x.html", "http://a.example/x.html", nullptr, nullptr,
       "Referer: http://a.example/x.html"},
      {"http://a.example/p.gif", nullptr, "http://a.example/x.html", "me", "pw", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    char* text = lo_requestHeaders(c.url, c.origin, c.referrer, c.user, c.password);
    if (!c.want) {
      EXPECT_EQ(text, nullptr);
    } else {
      ASSERT_NE(text, nullptr);
      EXPECT_STREQ(text, c.want);
    }
    if (text) E_free(nullptr, text);
  }
}

TEST_F(PictureTest, PictureSizesFollowTheGivenSides) {
  struct Case {
    const char* attributes;
    int width, height;
  } cases[] = {
      {"", 50, 20},
      {"width=100", 100, 40},
      {"height=10", 25, 10},
      {"width=30 height=30", 30, 30},
      {"width=50% height=8", 240, 8},  // half the 480-pixel line
      {"width=20%", 96, 38},           // the picture's aspect gives the height
      {"height=50%", 340, 136},        // half the 272-pixel view, and the width by the aspect
      {"width=0", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    Restart();
    lo_Box* d = Show(std::string("<body><img src=p.png ") + c.attributes + "></body>");
    ASSERT_NE(d, nullptr);
    Answer(Url("p.png"), photo_);
    const auto images = Boxes(d, LO_EL_IMG);
    ASSERT_EQ(images.size(), 1u);
    lo_ImageData* data = Image(images[0]);
    EXPECT_EQ(data->width, c.width);
    EXPECT_EQ(data->height, c.height);
    EXPECT_EQ(data->naturalWidth, 50) << "the picture's own size";
    EXPECT_EQ(data->naturalHeight, 20);
    EXPECT_EQ(images[0]->width, c.width);
    lo_dropRequests(&lo_state.requests, 0);
  }
}

TEST_F(PictureTest, SizesBeforeThePictureArrives) {
  struct Case {
    const char* attributes;
    int width, height;
  } cases[] = {
      {"", 20, 20},
      {"alt=abc", 3 * 8 + 23, 23},
      {"alt=abc width=10", 10, 23},
      {"width=40 height=30", 40, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    Restart();
    lo_Box* d = Build(std::string("<body><img src=p.png ") + c.attributes + "></body>");
    ASSERT_NE(d, nullptr);
    const auto images = Boxes(d, LO_EL_IMG);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(Image(images[0])->width, c.width);
    EXPECT_EQ(Image(images[0])->height, c.height);
    EXPECT_EQ(Image(images[0])->picture, lo_builtinPicture(LO_PICTURE_PLACEHOLDER));
    lo_dropRequests(&lo_state.requests, 0);
  }
}

// An image input is an image box of 20 x 20 that requests its SRC: the picture arrives at its own size
// (or at the style's pixel size), a failed one shows the broken mark, one still on its way the
// placeholder; with pictures off nothing is requested. The box keeps its focus entry.
TEST_F(PictureTest, ImageInputsShowTheirPictures) {
  const char* page =
      "<body bgcolor=#E0F0FF><form action=go.cgi>"
      "<input type=image name=a src=photo.png> <input type=image name=b src=photo.png style=\"width: 100px\">"
      " <input type=image name=c src=gone.png> <input type=image name=d src=wait.png>"
      "</form></body>";
  lo_state.setup->imagesOff = 1;
  lo_Box* off = Show(page);
  lo_state.setup->imagesOff = 0;
  ASSERT_NE(off, nullptr);
  EXPECT_TRUE(PictureRequests().empty()) << "pictures are off";
  for (lo_Box* b : Boxes(off, LO_EL_INPUT)) {
    ASSERT_NE(Image(b), nullptr);
    EXPECT_EQ(Image(b)->picture, lo_builtinPicture(LO_PICTURE_PLACEHOLDER));
  }

  Restart();
  lo_Box* d = Show(page);
  ASSERT_NE(d, nullptr);
  const auto inputs = Boxes(d, LO_EL_INPUT);
  ASSERT_EQ(inputs.size(), 4u);
  ASSERT_EQ(PictureRequests().size(), 3u) << "photo.png once for two inputs";
  for (lo_Box* b : inputs) {
    ASSERT_EQ(b->kind, LO_BOX_IMAGE);
    ASSERT_NE(Image(b), nullptr);
    EXPECT_EQ(Image(b)->width, 20);
    EXPECT_EQ(Image(b)->height, 20);
    EXPECT_EQ(b->width, 24) << "and the margins of 2";
  }
  Answer(Url("photo.png"), photo_, LO_MODE_MERGED);
  Answer(Url("gone.png"), "", LO_MODE_GROUP_LAST);
  struct Want {
    int state, width, height;
  } const want[] = {
      {LO_IMAGE_SHOWN, 50, 20},
      {LO_IMAGE_SHOWN, 100, 40},
      {LO_IMAGE_BROKEN, 20, 20},
      {LO_IMAGE_NOTHING, 20, 20},
  };
  for (size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Image(inputs[i])->state, want[i].state);
    EXPECT_EQ(Image(inputs[i])->width, want[i].width);
    EXPECT_EQ(Image(inputs[i])->height, want[i].height);
    EXPECT_EQ(inputs[i]->width, want[i].width + 4);
  }
  EXPECT_EQ(inputs[1]->x, inputs[0]->x + inputs[0]->width + 8) << "the line holds the new widths";
  EXPECT_NE(lo_findFocusEntry(d, inputs[0]), nullptr);
  lo_beginChange();
  lo_paintDocument(d);
  lo_endChange();
  EXPECT_EQ(Frame(), 1);
  ExpectScreen("image-inputs");
}

TEST_F(PictureTest, BadAnswersBreakEveryWaitingImage) {
  enum Kind { kEmpty, kGarbage, kCutInItsHeader, kFailed, kCancelledThenFailed };
  // the GIF ends inside its image header, after the first byte of the height
  ASSERT_EQ(gif_[46], 0x2C);
  const std::string cut = gif_.substr(0, 46 + 8);
  for (Kind kind : {kEmpty, kGarbage, kCutInItsHeader, kFailed}) {
    SCOPED_TRACE(kind);
    Restart();
    lo_Box* d = Show("<body><img src=p.png><img src=p.png alt=x></body>");
    ASSERT_NE(d, nullptr);
    if (kind == kFailed)
      Answer(Url("p.png"), "", LO_MODE_NORMAL, LO_IOM_FAILED);
    else
      Answer(Url("p.png"), kind == kEmpty ? "" : kind == kGarbage ? "GIF89a not really a picture" : cut);
    for (lo_Box* b : Boxes(d, LO_EL_IMG)) {
      EXPECT_EQ(Image(b)->state, LO_IMAGE_BROKEN);
      EXPECT_EQ(Image(b)->picture, lo_builtinPicture(LO_PICTURE_BROKEN));
    }
    EXPECT_EQ(RequestFor(Url("p.png")), nullptr);
    // A later image of the same URL is broken at once, without a request.
    lo_Box* extra = Boxes(d, LO_EL_IMG)[0];
    Image(extra)->state = LO_IMAGE_NOTHING;
    EXPECT_EQ(lo_requestImage(extra, Url("p.png").c_str(), lo_test::BoxPage::kSession), LO_PICTURE_PENDING);
    EXPECT_EQ(Image(extra)->state, LO_IMAGE_BROKEN);
    EXPECT_TRUE(PictureRequests().empty());
  }
}

// The answers that complete a loading page are painted like the ones before them: alone or as the last
// of a burst, the picture that completes the page is on the screen.
TEST_F(PictureTest, ThePictureThatCompletesThePageIsPainted) {
  for (int mode : {LO_MODE_NORMAL, LO_MODE_GROUP_LAST}) {
    SCOPED_TRACE(mode);
    Restart();
    lo_Box* d = Show("<body><img src=tile.png><img src=photo.png></body>");
    ASSERT_NE(d, nullptr);
    lo_docData(d)->state = LO_DOC_LOADING;
    Frame();
    lo_Box* photo = Boxes(d, LO_EL_IMG)[1];
    const uint16_t waiting = Px(photo->x + 25, photo->y + 10);
    // alone: each answer is painted as it comes; in a burst: the last one paints them all
    Answer(Url("tile.png"), tile_, mode == LO_MODE_NORMAL ? LO_MODE_NORMAL : LO_MODE_MERGED);
    EXPECT_EQ(lo_docData(d)->state, LO_DOC_LOADING);
    Answer(Url("photo.png"), photo_, mode);
    EXPECT_EQ(lo_docData(d)->state, LO_DOC_DONE);  // the page is complete
    EXPECT_EQ(Frame(), 1);
    photo = Boxes(d, LO_EL_IMG)[1];
    EXPECT_NE(Px(photo->x + 25, photo->y + 10), waiting);
  }
}

// "load" goes to every image showing the arrived picture, "error" to every image a bad or failed
// answer broke, "abort" to every image still waiting when the page is stopped; an image no script
// has bound hears nothing.
TEST_F(PictureTest, ImagesHearLoadErrorAndAbort) {
  const struct {
    const char* html;
    const char* body;  // nullptr: the request failed
    int mode;
    std::vector<std::string> heard;
  } kCases[] = {
      // Both sizes given: nothing changes size, so the events go out at once, in any mode.
      {"<img id=a src=p.png width=5 height=5><img id=b src=p.png width=5 height=5><img src=p.png width=1 height=1>",
       "photo",
       LO_MODE_MERGED,
       {"load:a", "load:b"}},
      // The picture's own size lays the page out again and then says "load".
      {"<img id=a src=p.png><img id=b src=p.png><img src=p.png>", "photo", LO_MODE_NORMAL, {"load:a", "load:b"}},
      {"<img id=a src=p.png><img src=p.png>", "", LO_MODE_NORMAL, {"error:a"}},
      {"<img id=a src=p.png><img id=b src=p.png width=3><img src=p.png>",
       "GIF89a broken",
       LO_MODE_GROUP_LAST,
       {"error:a", "error:b"}},
      {"<img id=a src=p.png><img id=b src=p.png><img src=p.png>", nullptr, LO_MODE_NORMAL, {"error:a", "error:b"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.html);
    Restart();
    lo_Box* d = Show(std::string("<body>") + c.html + "</body>");
    ASSERT_NE(d, nullptr);
    ListenToImages(d);
    if (!c.body)
      Answer(Url("p.png"), "", LO_MODE_NORMAL, LO_IOM_FAILED);
    else
      Answer(Url("p.png"), std::string(c.body) == "photo" ? photo_ : c.body, c.mode);
    EXPECT_EQ(gHeard, c.heard);
    lo_dropRequests(&lo_state.requests, 0);
  }

  // A stop says "abort" to the images still waiting.
  Restart();
  lo_Box* d = Show("<body><img id=a src=p.png><img id=b src=q.png><img src=q.png></body>");
  ASSERT_NE(d, nullptr);
  ListenToImages(d);
  Answer(Url("p.png"), photo_);
  gHeard.clear();
  if (lo_task && lo_task->writeLock) OS_mutex_lock(lo_task->writeLock);  // the stop gives it back
  ps_Body stop{MQ_PS, lo_test::BoxPage::kSession, 0, LO_PS_LEAVE, LO_STOP_LOADING, 0, 0, {}};
  lo_pageMessage(&stop);
  EXPECT_EQ(gHeard, (std::vector<std::string>{"abort:b"}));
  lo_state.flags &= ~LO_F_ABORT;
}

// A script's new source (0x80e): for an image on the page the box waits for the new picture and takes
// it; for an image object of no element the picture is only fetched; a count past the payload, a node
// without an image box or a page that is gone do nothing.
TEST_F(PictureTest, AScriptsNewSourceRequestsThePicture) {
  lo_Box* d = Show("<body><img src=a.png><p>text</p></body>");
  ASSERT_NE(d, nullptr);
  Answer(Url("a.png"), photo_);
  lo_Box* img = Boxes(d, LO_EL_IMG)[0];
  ASSERT_EQ(Image(img)->width, 50);
  dom_Node* paragraph = Boxes(d, LO_EL_P)[0]->node;
  auto change = [](int kind, dom_Node* node, const std::u16string& url, int count, int session) {
    auto* payload = static_cast<uint8_t*>(E_calloc(nullptr, 16 + 2 * url.size()));
    const int32_t words[4] = {kind, int32_t(p32<dom_Node>(node).raw()), count,
                              int32_t(p32<uint8_t>(payload + 16).raw())};
    memcpy(payload, words, 16);
    memcpy(payload + 16, url.data(), 2 * url.size());
    ps_Body b{LO_SOURCE_SCRIPT, session, 1, LO_JS_IMAGE_SOURCE, 0, 0, int(16 + 2 * url.size()), p32<void>(payload)};
    lo_pictureSourceChange(&b);
  };
  const int session = lo_test::BoxPage::kSession;
  struct Case {
    const char* name;
    int kind;
    dom_Node* node;
    int extra;  // units claimed past the text
    int session;
    bool requested;
  } cases[] = {
      {"c.png", 1, paragraph, 0, session, false},
      {"d.png", 1, img->node, 1, session, false},
      {"e.png", 1, img->node, 0, session + 1, false},
      {"pre.png", 0, nullptr, 0, session, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = c.name;
    change(c.kind, c.node, std::u16string(name.begin(), name.end()), int(name.size()) + c.extra, c.session);
    EXPECT_EQ(RequestFor(Url(c.name)) != nullptr, c.requested);
  }
  EXPECT_EQ(Image(img)->width, 50) << "the page's image kept its picture";

  change(1, img->node, u"b.png", 5, session);
  ASSERT_NE(RequestFor(Url("b.png")), nullptr);
  EXPECT_EQ(Image(img)->state, LO_IMAGE_NOTHING);
  Answer(Url("b.png"), tile_);
  EXPECT_EQ(Image(img)->state, LO_IMAGE_SHOWN);
  EXPECT_EQ(Image(img)->width, 8);
  EXPECT_EQ(img->width, 8) << "laid out again";
}

TEST_F(PictureTest, RefusedAndDiscardedPictures) {
  // A page from the memory stick shows no picture from the network.
  HST_setCurURI(box_.page(), "file://ms/PSP/page.html", 23);
  lo_Box* d = Show("<body><img src=http://island.example/p.png><img src=pic.png></body>");
  ASSERT_NE(d, nullptr);
  const auto images = Boxes(d, LO_EL_IMG);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(Image(images[0])->state, LO_IMAGE_BROKEN);
  ASSERT_EQ(PictureRequests().size(), 1u) << "only the memory stick's own picture is requested";

  // After a stop, arriving data is thrown away.
  lo_state.flags |= LO_F_ABORT;
  Answer(PictureRequests()[0]->url, photo_);
  EXPECT_EQ(Image(images[1])->state, LO_IMAGE_NOTHING);
  lo_state.flags &= ~LO_F_ABORT;

  // A "proc" source is never requested and waits in the page's list.
  Restart();
  d = Show("<body><img src=proc:photo width=10 height=10></body>");
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(PictureRequests().empty());
  EXPECT_EQ(lo_docData(d)->procImages.count, 1);
  EXPECT_EQ(Image(Boxes(d, LO_EL_IMG)[0])->state, LO_IMAGE_DEFERRED);
}

// The complete page reports its "proc" pictures with their rectangles and addresses, each once.
TEST_F(PictureTest, ProcPicturesAreReportedOnceWithTheirRectangles) {
  lo_Box* d = Show("<body><img src=a.png><img src=proc:photo width=10 height=12><img src=\"proc:x?y=1\"></body>");
  ASSERT_NE(d, nullptr);
  const auto images = Boxes(d, LO_EL_IMG);
  ASSERT_EQ(images.size(), 3u);
  int length = 0;
  int32_t* list = lo_procImageList(lo_test::BoxPage::kSession, &length);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list[0], 2);
  const std::string texts[] = {"proc:photo", "proc:x?y=1"};
  for (int i = 0; i < 2; i++) {
    const int32_t* e = list + 1 + 6 * i;
    const lo_Box* b = images[1 + i];
    EXPECT_EQ((std::vector<int32_t>{e[0], e[1], e[2], e[3]}), (std::vector<int32_t>{b->x, b->y, b->width, b->height}));
    const char* url = p32<char>::fromRaw(uint32_t(e[5])).get();
    ASSERT_GT(url, reinterpret_cast<const char*>(list));
    ASSERT_LT(url + e[4], reinterpret_cast<const char*>(list) + length);
    EXPECT_EQ(std::string(url, size_t(e[4])), texts[i]);
    EXPECT_EQ(url[e[4]], 0);
  }
  E_free(nullptr, list);
  list = lo_procImageList(lo_test::BoxPage::kSession, &length);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list[0], 0) << "reported once";
  EXPECT_EQ(length, 4);
  E_free(nullptr, list);
}

// An OBJECT whose DATA is a picture is an image box that shares the page's request for its URL; one
// whose DATA is a "proc" address is neither requested nor reported; any other OBJECT shows its content.
TEST_F(PictureTest, PictureObjectsAreImageBoxes) {
  lo_Box* d = Show(
      "<body><img src=a.png><object data=a.png width=10 height=10></object>"
      "<object data=pic type=image/gif>not shown</object>"
      "<object data=proc:photo type=image/png width=5 height=5></object>"
      "<object data=page.html>fallback</object></body>");
  ASSERT_NE(d, nullptr);
  const auto objects = Boxes(d, LO_EL_OBJECT);
  ASSERT_EQ(objects.size(), 4u);
  EXPECT_EQ(objects[1]->child, nullptr) << "a picture object builds none of its children";
  EXPECT_NE(objects[3]->child, nullptr) << "any other object builds its content";
  EXPECT_EQ(Image(objects[3]), nullptr);
  EXPECT_EQ(PictureRequests().size(), 2u) << "a.png once, and pic";
  EXPECT_NE(RequestFor(Url("pic")), nullptr);
  EXPECT_EQ(Image(objects[2])->state, LO_IMAGE_DEFERRED);
  EXPECT_EQ(lo_docData(d)->procImages.count, 0) << "an object's proc picture is not reported";

  Answer(Url("a.png"), photo_);
  EXPECT_EQ(Image(objects[0])->state, LO_IMAGE_SHOWN);
  EXPECT_EQ(Image(objects[0])->width, 10);
  EXPECT_EQ(Image(objects[0])->naturalWidth, 50);
  EXPECT_EQ(Image(Boxes(d, LO_EL_IMG)[0])->state, LO_IMAGE_SHOWN);
}

TEST_F(PictureTest, AnAnswerForAFreedBoxGoesToTheOtherWaitingBox) {
  lo_Box* d = Show("<body><img src=p.png><img src=p.png></body>");
  ASSERT_NE(d, nullptr);
  auto images = Boxes(d, LO_EL_IMG);
  ASSERT_EQ(images.size(), 2u);
  lo_beginChange();
  lo_unlinkBox(images[0]);
  lo_freeBox(images[0]);
  lo_endChange();
  Answer(Url("p.png"), photo_);
  EXPECT_EQ(Image(images[1])->state, LO_IMAGE_SHOWN);

  // With every box gone the answer is only freed.
  Restart();
  d = Show("<body><img src=q.png></body>");
  images = Boxes(d, LO_EL_IMG);
  lo_beginChange();
  lo_unlinkBox(images[0]);
  lo_freeBox(images[0]);
  lo_endChange();
  Answer(Url("q.png"), photo_);
  EXPECT_EQ(RequestFor(Url("q.png")), nullptr);
}

// A background picture declared twice leaves the box waiting in two entries: a freed box is forgotten by
// both, and their answers and the document's picture list no longer reach it.
TEST_F(PictureTest, ABoxWaitingInTwoEntriesIsForgottenByBoth) {
  lo_Box* d = Show(
      "<style>p { background-image: url(a.png); background-image: url(b.png) }</style>"
      "<body><p>x</p><div style=\"background-image: url(b.png)\">y</div></body>");
  ASSERT_NE(d, nullptr);
  ASSERT_NE(RequestFor(Url("a.png")), nullptr);
  ASSERT_NE(RequestFor(Url("b.png")), nullptr);
  const auto paragraphs = Boxes(d, LO_EL_P);
  ASSERT_EQ(paragraphs.size(), 1u);
  lo_beginChange();
  lo_unlinkBox(paragraphs[0]);
  lo_freeBox(paragraphs[0]);
  lo_endChange();
  Answer(Url("a.png"), tile_);  // its only box is gone
  Answer(Url("b.png"), tile_);  // answered for the DIV
  EXPECT_NE(Boxes(d, LO_EL_DIV)[0]->style->bgPicture, nullptr);
  Restart();  // the document's picture list goes
}

TEST_F(PictureTest, ImageMapHitTest) {
  lo_Box* d = Show(
      "<body><map name=m>"
      "<area shape=rect coords=\"0,0,9,9\" href=r>"
      "<area shape=circle coords=\"50,30,50%\" href=c>"
      "<area shape=poly coords=\"90,10, 98,18, 90,26, 82,18\" href=p>"
      "</map><img usemap=#m src=i.png width=100 height=60 border=0></body>");
  ASSERT_NE(d, nullptr);
  lo_Box* img = Boxes(d, LO_EL_IMG)[0];
  lo_ImageMap* map = lo_imageMapOf(img);
  ASSERT_NE(map, nullptr);
  struct Case {
    int x, y, area;  // 1-based area, 0 none
  } cases[] = {
      {0, 0, 1},   {9, 9, 1},   {30, 20, 2},  // rect corners included; then inside the circle
      {50, 1, 2},  {79, 30, 2}, {50, 59, 2},  // circle of radius 30 (50% of the smaller side)
      {99, 59, 0}, {81, 30, 0},               // outside both
      {90, 18, 3}, {86, 14, 3}, {94, 22, 3},  // on the polygon's edges (its outline runs round the leftmost vertex)
      {90, 10, 0}, {98, 18, 0},               // vertices on the bounding box's border
  };
  const int ox = img->x + img->style->margin[CSS_SIDE_LEFT];
  const int oy = img->y + img->style->margin[CSS_SIDE_TOP];
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    lo_MapArea* a = lo_hitMapArea(map, img, ox + c.x, oy + c.y);
    EXPECT_EQ(a ? lo_mapAreaIndex(map, a) : 0, c.area);
  }
  // Every area is a focus entry of the image; activating one, or clicking into it, opens its link.
  auto opened = []() {
    lo_Request* r = lo_state.requests.tail;
    if (!r || r->destination != LO_TO_LOADER || r->body.code != PS_EV_LINK) return std::string();
    return std::string(static_cast<const char*>(r->body.payload.get()), size_t(r->body.length));
  };
  auto opens = [&](const std::string& url) { return opened().find(url + '\0') != std::string::npos; };
  std::vector<lo_FocusEntry*> areas;
  for (lo_FocusEntry* e = lo_focusFirst(d); e; e = e->next)
    if (e->kind == LO_FOCUS_AREA && e->box == img) areas.push_back(e);
  ASSERT_EQ(areas.size(), 3u);
  EXPECT_EQ(lo_activateEntry(nullptr, areas[1], nullptr), 0);
  EXPECT_TRUE(opens(Url("c")));
  EXPECT_EQ(lo_activateBox(nullptr, img, nullptr, ox + 5, oy + 5), 0);
  EXPECT_TRUE(opens(Url("r")));
  EXPECT_EQ(lo_activateBox(nullptr, img, nullptr, ox + 99, oy + 59), -1) << "no area there";
}

TEST_F(PictureTest, AreaShapesAndNames) {
  lo_Box* d = Show(
      "<body><img usemap=#late width=100 height=60 border=0 src=i.png><img usemap=#M width=10 height=10 src=i.png>"
      "<map name=late><area shape=circle coords=\"0,0,1\" href=a><area shape=rect href=b></map>"
      "<map name=m><area shape=default coords=\"1,1,2,2\" href=c></map></body>");
  ASSERT_NE(d, nullptr);
  const auto images = Boxes(d, LO_EL_IMG);
  ASSERT_EQ(images.size(), 2u);
  lo_ImageMap* late = lo_imageMapOf(images[0]);
  ASSERT_NE(late, nullptr) << "a map defined after its image";
  ASSERT_NE(lo_imageMapOf(images[1]), nullptr);
  EXPECT_NE(lo_imageMapOf(images[1]), lo_findImageMap(d, "m")) << "names compare byte for byte";
  EXPECT_EQ(lo_imageMapOf(images[1])->areas, nullptr);
  const int ox = images[0]->x, oy = images[0]->y;
  // A radius of 1 is a fraction: the smaller side, 60.
  EXPECT_EQ(lo_mapAreaIndex(late, lo_hitMapArea(late, images[0], ox + 59, oy)), 1);
  EXPECT_EQ(lo_mapAreaIndex(late, lo_hitMapArea(late, images[0], ox + 50, oy + 50)), 2) << "no COORDS: everything";
  lo_ImageMap* m = lo_findImageMap(d, "m");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->areas->shape, LO_AREA_DEFAULT);

  // Polygons: a bow tie is tested as the outline of its vertices sorted round the leftmost one.
  lo_MapArea* bow = lo_newMapArea(m, nullptr, "poly", "0,0, 40,40, 40,0, 0,40, 7", -1);
  ASSERT_NE(bow, nullptr);
  EXPECT_EQ(bow->vertexCount, 4) << "the unpaired number is dropped";
  EXPECT_EQ(lo_polygonHit(bow, 20, 5), 1);
  EXPECT_EQ(lo_polygonHit(bow, 0, 20), 0) << "on the bounding box";
  // An outline with a horizontal edge and vertices on the tested heights.
  lo_MapArea* notch = lo_newMapArea(m, nullptr, "polygon", "30,0, 0,20, 20,20, 30,40", -1);
  ASSERT_NE(notch, nullptr);
  struct Case {
    double x, y;
    int in;
  } cases[] = {{25, 20, 1}, {10, 20, 1}, {15, 19, 1}, {10, 21, 0}, {28, 30, 1}, {22, 30, 0}, {25, 30, 1}};
  for (const Case& c : cases) EXPECT_EQ(lo_polygonHit(notch, c.x, c.y), c.in) << c.x << "," << c.y;
}

TEST_F(PictureTest, AnimatedPictureStepsAtItsFrameDelays) {
  lo_Picture* p = lo_decodePicture(reinterpret_cast<const uint8_t*>(gif_.data()), int(gif_.size()));
  ASSERT_NE(p, nullptr);
  int w = 0, h = 0;
  EXPECT_EQ(lo_pictureSize(p, &w, &h), 1);
  EXPECT_EQ(w, 16);
  const OS_timespec t0{100, 950000000};
  EXPECT_EQ(lo_pictureRestart(p, t0), 1);
  img_Obj* first = p->image;
  EXPECT_EQ(lo_pictureStep(p, {101, 49999999}), 0) << "0.1 s not yet over (across a second)";
  EXPECT_EQ(lo_pictureStep(p, {101, 50000000}), 1);
  EXPECT_NE(p->image, first);
  EXPECT_EQ(lo_pictureStep(p, {101, 249000000}), 0) << "the second frame lasts 0.2 s";
  EXPECT_EQ(lo_pictureStep(p, {101, 250000000}), 1);
  EXPECT_EQ(p->image, first) << "and loops";
  lo_releasePicture(p);

  lo_Picture* still = lo_decodePicture(reinterpret_cast<const uint8_t*>(photo_.data()), int(photo_.size()));
  ASSERT_NE(still, nullptr);
  EXPECT_EQ(lo_pictureSize(still, &w, &h), 0);
  EXPECT_EQ(lo_pictureStep(still, {999, 0}), 0);
  EXPECT_EQ(lo_pictureRestart(still, {999, 0}), 0);
  lo_releasePicture(still);
  EXPECT_EQ(lo_decodePicture(reinterpret_cast<const uint8_t*>("BM"), 2), nullptr);
}

TEST_F(PictureTest, MarqueesMoveByTheirBehaviour) {
  struct Case {
    const char* attributes;
    int contentWidth;
    int stepsToStop;  // -1: runs on
    int lowest, highest;
  } cases[] = {
      {"behavior=slide", 40, 51, 0, 100},                       // 100 -> 0 in 50 steps, stops at the next
      {"behavior=scroll", 40, -1, -40, 100},                    // 140 a pass, for ever
      {"behavior=scroll loop=3", 40, 3 * 70 + 1, -40, 100},     // three passes of 70 steps
      {"behavior=alternate", 40, -1, 0, 60},                    // swings between 0 and W - C
      {"behavior=alternate direction=right", 160, -1, -60, 0},  // content wider than the box
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    Restart();
    lo_Box* d = Show(std::string("<body><marquee ") + c.attributes + ">text</marquee></body>");
    ASSERT_NE(d, nullptr);
    const auto boxes = Boxes(d, LO_EL_MARQUEE);
    ASSERT_EQ(boxes.size(), 1u);
    lo_Box* m = boxes[0];
    ASSERT_NE(m->child, nullptr);
    lo_animRemove(m);
    m->x = 0;
    m->width = 100;
    m->child->x = 0;
    m->child->width = c.contentWidth;
    for (lo_Box* extra = m->child->next; extra; extra = extra->next) extra->width = 0;
    ASSERT_EQ(lo_animAdd(m, d), 0);
    ASSERT_EQ(lo_animAdd(m, d), 0) << "registered once";
    OS_timespec t{10, 0};
    lo_marqueeInit(m, t);
    int low = lo_marqueeOffset(m), high = low, stopped = -1;
    for (int step = 1; step <= 600 && stopped < 0; ++step) {
      t.tv_nsec += 50000000;
      if (t.tv_nsec >= 1000000000) t = {t.tv_sec + 1, t.tv_nsec - 1000000000};
      EXPECT_EQ(lo_marqueeStep(m, {t.tv_sec, t.tv_nsec - 1}), 0) << "before 50 ms";
      lo_marqueeStep(m, t);
      low = std::min(low, lo_marqueeOffset(m));
      high = std::max(high, lo_marqueeOffset(m));
      if (static_cast<lo_MarqueeState*>(m->widget)->finished) stopped = step;
    }
    EXPECT_EQ(stopped, c.stepsToStop);
    EXPECT_EQ(low, c.lowest);
    EXPECT_EQ(high, c.highest);
  }
}

TEST_F(PictureTest, MarqueeOutOfViewKeepsItsPlaceAndBlinkingAlternates) {
  lo_Box* d = Show("<body><marquee>text</marquee><p><blink>on and off</blink></p></body>");
  ASSERT_NE(d, nullptr);
  lo_Box* m = Boxes(d, LO_EL_MARQUEE)[0];
  ASSERT_NE(m->widget, nullptr) << "registered by the widget walk";
  const int before = lo_marqueeOffset(m);
  const int y = m->y;
  m->y = 5000;  // below the view
  EXPECT_EQ(lo_marqueeStep(m, {1000, 0}), 0);
  EXPECT_EQ(lo_marqueeOffset(m), before);
  m->y = y;
  EXPECT_EQ(lo_marqueeStep(m, {1000, 60000000}), 1);
  EXPECT_EQ(lo_marqueeOffset(m), before - LO_MARQUEE_STEP);

  // Shown for 1000 ms, hidden for 800 ms.
  lo_animStepAt({2000, 0});
  const int phase = lo_blinkPhase;
  struct Step {
    OS_timespec at;
    bool flips;
  };
  std::vector<Step> steps;
  const int first = phase == LO_BLINK_SHOWN ? 1000 : 800;
  steps.push_back({{2000, (first - 1) * 1000000}, false});
  steps.push_back({{2000, first * 1000000}, true});
  const int second = phase == LO_BLINK_SHOWN ? 800 : 1000;
  steps.push_back({{2000 + (first + second - 1) / 1000, ((first + second - 1) % 1000) * 1000000}, false});
  steps.push_back({{2000 + (first + second) / 1000, ((first + second) % 1000) * 1000000}, true});
  int expected = phase;
  for (const Step& s : steps) {
    lo_animStepAt(s.at);
    if (s.flips) expected = expected == LO_BLINK_SHOWN ? LO_BLINK_HIDDEN : LO_BLINK_SHOWN;
    EXPECT_EQ(lo_blinkPhase, expected) << s.at.tv_sec << "." << s.at.tv_nsec;
  }
}

// Bullets by nesting (disc, circle, square, disc again) and by TYPE, a lone LI's disc, and an OL of
// TYPE disc that still numbers its items.
TEST_F(PictureTest, ListMarkersGoldenPicture) {
  lo_Box* d = Show(
      "<body><ol type=disc start=26><li>z<li type=a>aa</ol>"
      "<table><tr><td valign=top><ul><li>disc<ul><li>circle<ul><li>square<ul><li>disc</ul></ul></ul></ul>"
      "<td valign=top><ul type=square><li>square<li type=circle>circle<li type=A>disc</ul>"
      "<div style=\"margin-left: 40px\"><li>alone</div></table></body>");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Frame(), 1);
  ExpectScreen("lists");
}

TEST_F(PictureTest, PageWithPicturesGoldenPicture) {
  lo_Box* d = Show(
      "<body background=tile.png>"
      "<img src=photo.png width=100> <img src=anim.gif>"
      " <img src=gone.png alt=\"gone\" width=60 height=30>"
      " <img src=wait.png alt=\"waiting for the picture\" width=90 height=40>"
      " <img src=wait.png width=19 height=40 border=1> <img src=wait.png width=20 height=20>"
      "<div style=\"background-image: url(photo.png); background-repeat: repeat-x; border: 1px solid #000000;"
      " width: 200px; height: 40px\">repeat-x</div>"
      "<div style=\"background-image: url(photo.png); background-repeat: no-repeat; background-color: #FFFFE0;"
      " width: 200px; height: 40px\">no-repeat</div>"
      "<a href=next.html><img src=photo.png width=25 height=10></a>"
      "</body>");
  ASSERT_NE(d, nullptr);
  Answer(Url("tile.png"), tile_, LO_MODE_MERGED);
  Answer(Url("photo.png"), photo_, LO_MODE_MERGED);
  Answer(Url("gone.png"), "", LO_MODE_MERGED);
  Answer(Url("anim.gif"), gif_, LO_MODE_GROUP_LAST);
  ASSERT_NE(RequestFor(Url("wait.png")), nullptr);
  lo_beginChange();
  lo_paintDocument(d);
  lo_endChange();
  EXPECT_EQ(Frame(), 1);
  ExpectScreen("pictures");

  // The animation's next frame is painted in the image's place after its delay.
  lo_Box* anim = Boxes(d, LO_EL_IMG)[1];
  const int x = anim->x + 8, y = anim->y + 8;
  const uint16_t shown = Px(x, y);
  lo_Picture* p = Image(anim)->picture;
  ASSERT_EQ(p->format, LO_PICTURE_ANIMATED);
  lo_animStepAt({p->shown.tv_sec + 1, p->shown.tv_nsec});
  EXPECT_EQ(Frame(), 1);
  EXPECT_NE(Px(x, y), shown);
  EXPECT_EQ(Px(x, y), drw_rgb15(0x20, 0xC0, 0x40));
}

}  // namespace
