// Intrusive lists, chunked byte buffers, the header token scanner and the small text utilities.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BrowserPoolFixture.h"
#include "browser/host/base/LstBuf.h"

namespace {

using ListBufferTest = quj_test::BrowserPoolTest;

// The link is the first member, so a pointer to it is also a pointer to the Item; Values relies on
// that for its cast.
struct Item {
  lst_Node link;
  int value;
};

// Passing nullptr as the current node starts the walk at the front, and a null result ends it.
std::vector<int> Values(lst_Node* head) {
  std::vector<int> v;
  for (lst_Node* n = lst_next(head, nullptr); n; n = lst_next(head, n)) v.push_back(reinterpret_cast<Item*>(n)->value);
  return v;
}

TEST(Lists, AppendInsertRemoveAndWalkBothWays) {
  lst_Node head;
  lst_init(&head);
  EXPECT_EQ(lst_next(&head, nullptr), nullptr);
  EXPECT_EQ(lst_prev(&head, nullptr), nullptr);
  EXPECT_EQ(lst_count(&head), 0);
  EXPECT_EQ(lst_popHead(&head), nullptr);
  Item a{{}, 1}, b{{}, 2}, c{{}, 3}, d{{}, 4};
  lst_append(&head, &a.link);
  lst_append(&head, &c.link);
  // The list holds 1, 3 at this point, so putting b before c gives 1, 2, 3, and the append below
  // completes 1 to 4.
  lst_insertBefore(&head, &c.link, &b.link);
  lst_append(&head, &d.link);
  EXPECT_EQ(Values(&head), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(lst_prev(&head, nullptr), &d.link);
  EXPECT_EQ(lst_prev(&head, &a.link), nullptr);
  lst_remove(&head, &c.link);
  EXPECT_EQ(c.link.next, nullptr);
  EXPECT_EQ(c.link.prev, nullptr);
  EXPECT_EQ(lst_popHead(&head), &a.link);
  EXPECT_EQ(a.link.next, nullptr);
  EXPECT_EQ(Values(&head), (std::vector<int>{2, 4}));
  EXPECT_EQ(lst_count(&head), 2);
}

// Shrinks the string to the count buf_read returns, so a short read shows up as a shorter string.
// A negative count would become a huge size and make resize throw.
std::string Read(buf_Stream* s, int n) {
  std::string out(size_t(n), '\0');
  out.resize(size_t(buf_read(s, out.data(), n)));
  return out;
}

int Chunks(buf_Stream* s) { return lst_count(&s->chunks); }

TEST_F(ListBufferTest, BuffersGrowByChunksAndReadBackInOrder) {
  buf_Stream* s = buf_create(2048);
  ASSERT_NE(s, nullptr);
  char one;
  EXPECT_EQ(buf_read(s, &one, 1), 0);
  EXPECT_EQ(buf_getc(s), -1);
  std::string data(5000, '\0');
  // 2048 is not a multiple of 26, so the chunks start on different letters (a, u, o) and swapped
  // chunks would fail the comparison.
  for (size_t i = 0; i < data.size(); i++) data[i] = char('a' + i % 26);
  EXPECT_EQ(buf_write(s, data.data(), 5000), 5000);
  EXPECT_EQ(buf_getSize(s), 5000);
  ASSERT_EQ(Chunks(s), 3);
  std::vector<int> used;
  for (lst_Node* n = lst_next(&s->chunks, nullptr); n; n = lst_next(&s->chunks, n))
    used.push_back(reinterpret_cast<buf_Chunk*>(n)->used);
  // The first two chunks are filled completely before the rest goes into a third: 5000 - 2 * 2048
  // = 904.
  EXPECT_EQ(used, (std::vector<int>{2048, 2048, 904}));
  EXPECT_EQ(Read(s, 6000), data);
  EXPECT_EQ(buf_tell(s), 5000);
  EXPECT_EQ(buf_putc(s, 0x141), 1);  // the low 8 bits
  EXPECT_EQ(buf_puts(s, "xyz"), 3);
  // Reading to the end does not close the stream: bytes written afterwards continue from the same
  // read position.
  EXPECT_EQ(Read(s, 10), "Axyz");
  EXPECT_EQ(buf_free(s), nullptr);
  buf_free(nullptr);
}

TEST_F(ListBufferTest, SeeksStopAtChunkEndsAndReleasedDataReadsAsNothing) {
  buf_Stream* s = buf_create(4);
  ASSERT_EQ(buf_puts(s, "abcdefghij"), 10);  // chunks abcd efgh ij
  struct Case {
    int pos;
    int tell;
    const char* rest;
  };
  // Positions outside the data are clamped, -5 to 0 and 99 to 10. 4 and 5 lie on and just past the
  // first chunk boundary.
  const Case cases[] = {{-5, 0, "abcdefghij"}, {4, 4, "efghij"}, {5, 5, "fghij"}, {10, 10, ""}, {99, 10, ""}};
  for (const Case& c : cases) {
    buf_seek(s, c.pos);
    EXPECT_EQ(buf_tell(s), c.tell) << c.pos;
    EXPECT_EQ(Read(s, 20), c.rest) << c.pos;
  }
  // exactly at the end of the first chunk: it stays there, the next read moves on
  buf_seek(s, 4);
  EXPECT_EQ(s->readChunk, reinterpret_cast<buf_Chunk*>(lst_next(&s->chunks, nullptr)));
  EXPECT_EQ(s->readOffset, 4);
  EXPECT_EQ(Read(s, 1), "e");
  // a queue: what was read goes back to the pool, positions stay
  buf_seek(s, 9);
  // Position 9 is offset 1 in the third chunk, so the first two chunks are fully read while "j" is
  // still wanted.
  buf_releaseRead(s);
  EXPECT_EQ(buf_tell(s), 9);
  EXPECT_EQ(Chunks(s), 3);
  auto* first = reinterpret_cast<buf_Chunk*>(lst_next(&s->chunks, nullptr));
  EXPECT_EQ(first->kind, BUF_PLACEHOLDER);
  // The placeholder keeps its byte count, so positions still add up: 4 + 4 + 1 = 9.
  EXPECT_EQ(first->used, 4);
  EXPECT_EQ(Read(s, 5), "j");
  buf_seek(s, 1);
  EXPECT_EQ(Read(s, 5), "");
  buf_free(s);
}

TEST_F(ListBufferTest, DuplicatesCopyEveryByte) {
  buf_Stream* s = buf_create(256);
  std::string data;
  for (int i = 0; i < 1300; i++) data += char(i * 7);
  buf_write(s, data.data(), int(data.size()));
  // The copy must hold all 1300 bytes although the source stands at 100. A caller that still needs
  // the source's position has to seek back afterwards.
  buf_seek(s, 100);
  buf_Stream* d = buf_dup(s);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->chunkSize, 256);
  EXPECT_EQ(buf_getSize(d), 1300);
  EXPECT_EQ(buf_tell(s), 1300);  // the source is read to its end
  EXPECT_EQ(Read(d, 2000), data);
  EXPECT_EQ(buf_dup(nullptr), nullptr);
  buf_free(d);
  buf_free(s);
}

TEST(Tokens, SkipQuoteAndStop) {
  struct Case {
    const char* text;
    const char* skip;
    const char* stop;
    const char* token;
    char endsOn;
  };
  // Inside quotes the stop characters do not count, and the end pointer rests on the closing
  // quote, not after it. An unclosed quote ends at the line break.
  const Case cases[] = {
      {"  abc; d", " ", ";", "abc", ';'},   {"\"a b\" c", " ", " ", "a b", '"'},
      {"'x;y' z", " ", ";", "x;y", '\''},   {"\"open\r\nnext", " ", ";", "open", '\r'},
      {" ;; ", " ;", ";", "", '\0'},        {"", " ", ";", "", '\0'},
      {"name=value", "", "=", "name", '='},
  };
  for (const Case& c : cases) {
    const char *start = nullptr, *end = nullptr;
    tok_next(c.text, c.skip, c.stop, &start, &end);
    EXPECT_EQ(std::string(start, end), c.token) << c.text;
    EXPECT_EQ(*end, c.endsOn) << c.text;
  }
}

TEST_F(ListBufferTest, TextUtilities) {
  EXPECT_EQ(text_isDigits("0123x", 4), 1);
  EXPECT_EQ(text_isDigits("0123x", 5), 0);
  // Zero characters pass, so a caller that needs a number must check the length itself.
  EXPECT_EQ(text_isDigits("x", 0), 1);
  EXPECT_EQ(text_isDigits(nullptr, 1), 0);
  struct Case {
    std::string text;
    const char* want;  // NULL: refused
  };
  // 2048 characters are the most accepted. Both strings must outlive the table, because want
  // points into long2048.
  const std::string long2048(2048, 'p'), long2049(2049, 'p');
  // The cut is at whichever of "?" and "#" comes first; "?x" leaves an empty path and is refused
  // like "".
  const Case cases[] = {{"/a/b?x=1", "/a/b"}, {"/a#frag?", "/a"},           {"?x", nullptr},
                        {"", nullptr},        {long2048, long2048.c_str()}, {long2049, nullptr}};
  for (const Case& c : cases) {
    char* r = path_dupNoQuery(c.text.c_str());
    if (!c.want) {
      EXPECT_EQ(r, nullptr) << c.text.size();
    } else {
      ASSERT_NE(r, nullptr) << c.text.size();
      EXPECT_STREQ(r, c.want);
      // The result is a block of its own from the default pool, which the caller has to free.
      E_free(nullptr, r);
    }
  }
  EXPECT_EQ(path_dupNoQuery(nullptr), nullptr);
  EXPECT_EQ(file_uploadAllowed(), 1);
}

}  // namespace
