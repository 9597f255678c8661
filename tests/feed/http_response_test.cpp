#include "feed/http_response.h"
#include "feed/elapsed_seconds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct Outcome {
  ResponseState state = ResponseState::ReadingHeaders;
  bool headersDone = false;  // the point where the file would be created
  std::string body;
  bool bodyBeforeHeaders = false;
  bool cutShort = false;
  int32_t retryAfterSeconds = 0;
};

// Feeds the bytes in pieces cut at the given offsets, the way receives would
// deliver them, and records what a download would write.
Outcome Feed(const std::string& bytes, const std::vector<size_t>& cuts = {}) {
  HttpResponse response;
  Outcome out;
  const BodySink sink = [&](const char* data, size_t count) {
    if (!out.headersDone) out.bodyBeforeHeaders = true;
    out.body.append(data, count);
  };
  size_t from = 0;
  std::vector<size_t> ends = cuts;
  ends.push_back(bytes.size());
  for (size_t end : ends) {
    while (from < end) {
      const size_t used = TakeResponseBytes(&response, bytes.data() + from, end - from, sink);
      from += used;
      if (response.state == ResponseState::ReadingBody || response.state == ResponseState::Complete)
        out.headersDone = true;
      if (response.state == ResponseState::Complete || response.state == ResponseState::Rejected)
        break;
      if (used == 0) ADD_FAILURE() << "no progress at " << from;
      if (used == 0) break;
    }
    if (response.state == ResponseState::Complete || response.state == ResponseState::Rejected)
      break;
  }
  out.state = response.state;
  out.cutShort = response.cutShort;
  out.retryAfterSeconds = response.retryAfterSeconds;
  return out;
}

// Every single cut point must give the same result as the whole block.
void ExpectSameAtEverySplit(const std::string& bytes, const Outcome& whole) {
  for (size_t cut = 1; cut < bytes.size(); ++cut) {
    const Outcome split = Feed(bytes, {cut});
    EXPECT_EQ(split.state, whole.state) << "cut at " << cut;
    EXPECT_EQ(split.body, whole.body) << "cut at " << cut;
    EXPECT_FALSE(split.bodyBeforeHeaders);
  }
}

// Gives all of bytes to the response, as the download does after a receive.
void TakeAll(HttpResponse* response, const std::string& bytes, const BodySink& sink) {
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t used = TakeResponseBytes(response, bytes.data() + at, bytes.size() - at, sink);
    if (used == 0) break;
    at += used;
  }
}

std::vector<size_t> ByteByByte(size_t size) {
  std::vector<size_t> cuts;
  for (size_t i = 1; i < size; ++i) cuts.push_back(i);
  return cuts;
}

TEST(SplitUrl, TakesHostPortAndPathApart) {
  UrlParts u = SplitUrl("http://example.org/xml/27612_1.xml");
  EXPECT_EQ(u.host, "example.org");
  EXPECT_EQ(u.port, 80);
  EXPECT_EQ(u.pathAndQuery, "xml/27612_1.xml");

  u = SplitUrl("http://127.0.0.1:8930/xml/a_1.xml?x=1&y=/2");
  EXPECT_EQ(u.host, "127.0.0.1");
  EXPECT_EQ(u.port, 8930);
  EXPECT_EQ(u.pathAndQuery, "xml/a_1.xml?x=1&y=/2");

  u = SplitUrl("ftp://host");
  EXPECT_EQ(u.host, "host");
  EXPECT_EQ(u.pathAndQuery, "");

  u = SplitUrl("http://user:secret@host:81/p");
  EXPECT_EQ(u.host, "host");
  EXPECT_EQ(u.port, 81);
  EXPECT_EQ(u.pathAndQuery, "p");
}

TEST(SplitUrl, WithoutSchemeSeparatorOrHostThereIsNoHost) {
  EXPECT_EQ(SplitUrl("example.org/xml").host, "");
  EXPECT_EQ(SplitUrl("http:/example.org").host, "");
  EXPECT_EQ(SplitUrl("http:///xml").host, "");
  EXPECT_EQ(SplitUrl("http://:80/xml").host, "");
  EXPECT_EQ(SplitUrl("http://user@/xml").host, "");
  EXPECT_EQ(SplitUrl("").host, "");
}

TEST(SplitUrl, ReadsThePortLikeACDecimalConversionCutTo16Bits) {
  EXPECT_EQ(SplitUrl("http://h:  42/x").port, 42);
  EXPECT_EQ(SplitUrl("http://h:+42/x").port, 42);
  EXPECT_EQ(SplitUrl("http://h:42abc/x").port, 42);
  EXPECT_EQ(SplitUrl("http://h:abc/x").port, 0);
  EXPECT_EQ(SplitUrl("http://h:/x").port, 0);
  EXPECT_EQ(SplitUrl("http://h:65616/x").port, 80);  // 65616 = 65536 + 80
  EXPECT_EQ(SplitUrl("http://h:-1/x").port, 65535);
  EXPECT_EQ(SplitUrl("http://h:99999999999999/x").port, 65535);  // saturates at 2^31 - 1
  EXPECT_EQ(SplitUrl("http://h:8930").port, 8930);
}

TEST(SplitUrl, AtSignsAndColonsInThePathBelongToThePath) {
  UrlParts u = SplitUrl("http://host/mail@other/x");
  EXPECT_EQ(u.host, "host");
  EXPECT_EQ(u.pathAndQuery, "mail@other/x");
  u = SplitUrl("http://host/at?t=10:30");
  EXPECT_EQ(u.port, 80);
  EXPECT_EQ(u.pathAndQuery, "at?t=10:30");
}

TEST(FormatRequest, WritesTheExactRequestWithThePortOnlyWhenNot80) {
  std::string request;
  ASSERT_TRUE(FormatRequest(SplitUrl("http://feed.example/xml/27612_1.xml"), &request));
  EXPECT_EQ(request,
            "GET /xml/27612_1.xml HTTP/1.1\r\nAccept: */*\r\nHost: feed.example\r\n"
            "Connection: close\r\n\r\n");
  ASSERT_TRUE(FormatRequest(SplitUrl("http://feed.example:80/x"), &request));
  EXPECT_NE(request.find("\r\nHost: feed.example\r\n"), std::string::npos);
  ASSERT_TRUE(FormatRequest(SplitUrl("http://127.0.0.1:8930"), &request));
  EXPECT_EQ(request,
            "GET / HTTP/1.1\r\nAccept: */*\r\nHost: 127.0.0.1:8930\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(request.size(), 58 + std::strlen("127.0.0.1") + std::strlen(":8930"));
}

TEST(FormatRequest, RefusesWhatDoesNotFitOneBlockOrWouldBreakTheLines) {
  std::string request;
  UrlParts u = SplitUrl("http://h:8930/");
  u.pathAndQuery.assign(965 - 5, 'a');  // with ":8930" exactly the room left
  ASSERT_TRUE(FormatRequest(u, &request));
  EXPECT_EQ(request.size() + 1, u.host.size() + 1024);
  u.pathAndQuery.push_back('a');
  EXPECT_FALSE(FormatRequest(u, &request));
  EXPECT_TRUE(request.empty());

  u.pathAndQuery.assign(965 - 5 - 2, 'a');
  u.pathAndQuery.push_back(' ');  // three bytes once escaped
  EXPECT_FALSE(FormatRequest(u, &request));
  EXPECT_FALSE(FormatRequest(SplitUrl("http://h\r\n/x"), &request));
  EXPECT_FALSE(FormatRequest(SplitUrl("x"), &request));
}

TEST(FormatRequest, EscapesPathBytesThatWouldBreakTheRequestLine) {
  std::string request;
  ASSERT_TRUE(
      FormatRequest(SplitUrl("http://h/xml/27 12\t#\x7F\xC0%_1.xml?a\r\nEvil: 1"), &request));
  EXPECT_EQ(request,
            "GET /xml/27%2012%09%23%7F%C0%_1.xml?a%0D%0AEvil:%201 HTTP/1.1\r\nAccept: */*\r\n"
            "Host: h\r\nConnection: close\r\n\r\n");
}

TEST(TakeLine, EndsLinesAtCarriageReturnsAndSkipsOneLineFeed) {
  char text[] = "one\r\ntwo\rthree\n\r\r\nlast";
  char* line = text;
  std::vector<std::string> lines;
  while (line) {
    char* next = TakeLine(line);
    if (next) lines.push_back(line);
    line = next;
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three\n", "", "last"}));
  char empty[] = "";
  EXPECT_EQ(TakeLine(empty), nullptr);
  EXPECT_EQ(TakeLine(nullptr), nullptr);
  char noEnd[] = "abc";
  EXPECT_EQ(TakeLine(noEnd), noEnd + 3);
}

TEST(Response, ContentLengthBodyIsWrittenAndSurplusDropped) {
  const std::string bytes = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello, and more";
  const Outcome whole = Feed(bytes);
  EXPECT_EQ(whole.state, ResponseState::Complete);
  EXPECT_EQ(whole.body, "hello");
  ExpectSameAtEverySplit(bytes, whole);
}

TEST(Response, HeaderNamesIgnoreCaseAndBlanksAfterTheColonAreOptional) {
  for (const char* header : {"CONTENT-LENGTH: 5", "content-length: 5", "Content-Length:5",
                             "Content-Length:\t 5", "Content-length:5 ; junk"}) {
    const Outcome out = Feed(std::string("HTTP/1.1 200 OK\r\n") + header + "\r\n\r\nhelloXYZ");
    EXPECT_EQ(out.state, ResponseState::Complete) << header;
    EXPECT_EQ(out.body, "hello") << header;
  }
  // A two-digit length without a blank is read whole, not from its second digit.
  EXPECT_EQ(Feed("HTTP/1.1 200 OK\r\nContent-Length:12\r\n\r\n0123456789ABCDEF").body,
            "0123456789AB");
}

TEST(Response, ZeroLengthCompletesAtTheHeaders) {
  const Outcome out = Feed("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
  EXPECT_EQ(out.state, ResponseState::Complete);
  EXPECT_TRUE(out.headersDone);
  EXPECT_EQ(out.body, "");
  // A length without digits reads as 0, like the C conversion.
  EXPECT_EQ(Feed("HTTP/1.1 200 OK\r\nContent-Length: many\r\n\r\nabc").body, "");
}

TEST(Response, LaterHeaderOverridesAndMinusOneMeansNoLength) {
  EXPECT_EQ(Feed("HTTP/1.1 200 OK\r\nContent-Length: 9\r\nContent-Length: 2\r\n\r\nabcdef").body,
            "ab");
  const Outcome none = Feed("HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\nabcdef");
  EXPECT_EQ(none.state, ResponseState::ReadingBody);  // until silence
  EXPECT_EQ(none.body, "abcdef");
}

TEST(Response, NegativeLengthsAreRejectedBeforeAnythingIsWritten) {
  for (const char* length : {"-2", "-2147483648"}) {
    const Outcome out =
        Feed(std::string("HTTP/1.1 200 OK\r\nContent-Length: ") + length + "\r\n\r\nabc");
    EXPECT_EQ(out.state, ResponseState::Rejected) << length;
    EXPECT_FALSE(out.headersDone) << length;
    EXPECT_EQ(out.body, "") << length;
  }
}

TEST(Response, LengthsAboveTheCapAreCutThereLikeEveryOtherBody) {
  for (const char* length : {"1048576", "1048577", "99999999999"}) {
    HttpResponse response;
    const std::string head =
        std::string("HTTP/1.1 200 OK\r\nContent-Length: ") + length + "\r\n\r\n";
    size_t written = 0;
    const BodySink count = [&](const char*, size_t n) { written += n; };
    TakeAll(&response, head, count);
    const std::string block(4096, 'y');
    for (int i = 0; i < 1000 && response.state == ResponseState::ReadingBody; ++i)
      TakeAll(&response, block, count);
    EXPECT_EQ(response.state, ResponseState::Complete) << length;
    EXPECT_EQ(written, kMaxBodyBytes) << length;
    EXPECT_EQ(response.cutShort, std::string(length) != "1048576") << length;
  }
}

TEST(Response, StatusLineMustHold200Or302) {
  EXPECT_EQ(Feed("HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nabc").state,
            ResponseState::Rejected);
  EXPECT_EQ(Feed("HTTP/1.1 500 Oops\r\n\r\n").state, ResponseState::Rejected);
  EXPECT_EQ(Feed("\r\n\r\n").state, ResponseState::Rejected);
  // A refused answer's headers are read for its Retry-After (seconds only),
  // and still nothing of its body is taken.
  EXPECT_EQ(Feed("HTTP/1.1 404 Not Found\r\n").state, ResponseState::ReadingHeaders);
  const Outcome later = Feed("HTTP/1.1 503 Service Unavailable\r\nretry-after: 12\r\n\r\nbusy");
  EXPECT_EQ(later.state, ResponseState::Rejected);
  EXPECT_EQ(later.body, "");
  EXPECT_EQ(later.retryAfterSeconds, 12);
  for (const char* value : {"Wed, 21 Oct 2026 07:28:00 GMT", "-5", ""})
    EXPECT_EQ(
        Feed(std::string("HTTP/1.1 503 x\r\nRetry-After: ") + value + "\r\n\r\n").retryAfterSeconds,
        0)
        << value;

  const Outcome moved = Feed("HTTP/1.1 302 Found\r\nContent-Length: 13\r\n\r\n<html></html>");
  EXPECT_EQ(moved.state, ResponseState::Complete);
  EXPECT_EQ(moved.body, "<html></html>");
  EXPECT_EQ(Feed("XYZ 200\r\nContent-Length: 1\r\n\r\nq").body, "q");
  // Only the code field counts, not a 200 elsewhere in the status line.
  for (const char* status : {"HTTP/1.1 404 Not Found 200", "HTTP/1.1 500 x3020", "HTTP/1.1 2000 OK",
                             "HTTP/1.1  200 OK", "HTTP/1.1 200OK", "200"})
    EXPECT_EQ(Feed(std::string(status) + "\r\nContent-Length: 1\r\n\r\nq").state,
              ResponseState::Rejected)
        << status;
  EXPECT_EQ(Feed("HTTP/1.1 404 Not Found\r\nX-Note: 200\r\n\r\n").state, ResponseState::Rejected);
}

TEST(Response, IncompleteHeadersWaitForMoreAndWriteNothing) {
  const Outcome partial = Feed("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n");
  EXPECT_EQ(partial.state, ResponseState::ReadingHeaders);
  EXPECT_FALSE(partial.headersDone);
  // Lines ended by LF alone never end the header block.
  EXPECT_EQ(Feed("HTTP/1.1 200 OK\nContent-Length: 5\n\nhello").state,
            ResponseState::ReadingHeaders);
}

TEST(Response, HeaderBlockIsBoundedAndZeroBytesRejected) {
  std::string huge = "HTTP/1.1 200 OK\r\n";
  while (huge.size() < kMaxHeaderBlock + 10) huge += "X-Padding: 0123456789\r\n";
  EXPECT_EQ(Feed(huge + "\r\nbody").state, ResponseState::Rejected);
  // A block whose CR lands on the last byte of the cap has no room for its LF.
  std::string full = "HTTP/1.1 200 OK\r\n";
  full += "X: " + std::string(kMaxHeaderBlock - full.size() - 4, 'p') + "\r";
  ASSERT_EQ(full.size(), kMaxHeaderBlock);
  HttpResponse response;
  TakeAll(&response, full + "\n\r\nbody", [](const char*, size_t) {});
  EXPECT_EQ(response.state, ResponseState::Rejected);
  EXPECT_LE(response.headerBlock.size(), kMaxHeaderBlock);
  EXPECT_EQ(Feed(std::string("HTTP/1.1 200 OK\r\nX: a\0b\r\n\r\nbody", 30)).state,
            ResponseState::Rejected);
}

TEST(Response, BodyStartsAfterTheEmptyLineWhereverItsLineFeedArrives) {
  const std::string bytes = "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc";
  const size_t lastCr = bytes.find("\r\n\r\n") + 2;
  const Outcome out = Feed(bytes, {lastCr + 1});  // cut between the CR and its LF
  EXPECT_EQ(out.body, "abc");
  // The empty line may also end with a CR alone.
  EXPECT_EQ(Feed("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\rabc").body, "abc");
}

TEST(Response, ChunkedBodyKeepsOnlyTheChunkData) {
  const std::string bytes =
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
      "5\r\nhello\r\n1A; ext=1\r\nabcdefghijklmnopqrstuvwxyz\r\n0\r\nTrailer: x\r\n\r\n";
  const Outcome whole = Feed(bytes);
  EXPECT_EQ(whole.state, ResponseState::Complete);
  EXPECT_FALSE(whole.cutShort);
  EXPECT_EQ(whole.body, "helloabcdefghijklmnopqrstuvwxyz");
  ExpectSameAtEverySplit(bytes, whole);
  EXPECT_EQ(Feed(bytes, ByteByByte(bytes.size())).body, whole.body);
}

TEST(Response, ChunkedWinsOverContentLength) {
  const std::string bytes =
      "HTTP/1.1 200 OK\r\nContent-Length: 12\r\nTRANSFER-ENCODING: gzip, chunked\r\n\r\n"
      "3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n";
  const Outcome whole = Feed(bytes);
  EXPECT_EQ(whole.body, "abcde");
  ExpectSameAtEverySplit(bytes, whole);
  // Chunked is a whole coding in any letter case; a later header overrides.
  EXPECT_EQ(Feed("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nTransfer-Encoding: Chunked\r\n\r\n"
                 "2\r\nab\r\n0\r\n\r\n")
                .body,
            "ab");
  EXPECT_EQ(Feed("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nTransfer-Encoding: notchunked\r\n\r\n"
                 "2\r\nab")
                .body,
            "2\r\n");
  EXPECT_EQ(Feed("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: identity\r\n"
                 "Content-Length: 2\r\n\r\n1\r\n")
                .body,
            "1\r");
}

TEST(Response, ChunkSizesReadLikeHexConversions) {
  const std::string head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  EXPECT_EQ(Feed(head + "0x3\r\nabc\r\n0\r\n\r\n").body, "abc");
  EXPECT_EQ(Feed(head + "  +3\r\nabc\r\n0\r\n").body, "abc");
  EXPECT_EQ(Feed(head + "3\nabc\n0\n").body, "abc");
  EXPECT_EQ(Feed(head + "0x\r\nabc").state, ResponseState::Complete);
}

TEST(Response, BrokenChunkFramingEndsTheBodyWithoutWritingFraming) {
  const std::string head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  for (const char* rest : {"zz\r\nabc\r\n0\r\n", "-5\r\nabcde\r\n0\r\n", "\r\nabc",
                           "3\r\nabcX\r\n2\r\nde\r\n0\r\n", "3\r\nabc\r\r\n0\r\n"}) {
    const Outcome out = Feed(head + rest);
    EXPECT_EQ(out.state, ResponseState::Complete) << rest;
    EXPECT_TRUE(out.cutShort) << rest;
    EXPECT_TRUE(out.body.empty() || out.body == "abc") << rest;
  }
  const Outcome endless = Feed(head + std::string(kMaxChunkSizeLine + 5, '1'));
  EXPECT_EQ(endless.state, ResponseState::Complete);
  EXPECT_TRUE(endless.cutShort);
}

TEST(Response, NoLengthBodyRunsUntilSilenceOrTheCap) {
  const Outcome out = Feed("HTTP/1.1 200 OK\r\nServer: x\r\n\r\nsome body");
  EXPECT_EQ(out.state, ResponseState::ReadingBody);
  EXPECT_EQ(out.body, "some body");

  HttpResponse response;
  const std::string head = "HTTP/1.1 200 OK\r\n\r\n";
  size_t written = 0;
  const BodySink count = [&](const char*, size_t n) { written += n; };
  TakeResponseBytes(&response, head.data(), head.size(), count);
  EXPECT_EQ(ReceiveLimitSeconds(response), 1);
  const std::string block(1000, 'x');
  for (int i = 0; i < 2000 && response.state == ResponseState::ReadingBody; ++i)
    TakeResponseBytes(&response, block.data(), block.size(), count);
  EXPECT_EQ(response.state, ResponseState::Complete);
  EXPECT_TRUE(response.cutShort);
  EXPECT_EQ(written, kMaxBodyBytes);
}

TEST(Response, HugeChunksStopAtTheCap) {
  HttpResponse response;
  const std::string head =
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFFFFFFFFFF\r\n";
  size_t written = 0;
  const BodySink count = [&](const char*, size_t n) { written += n; };
  TakeAll(&response, head, count);
  ASSERT_EQ(response.state, ResponseState::ReadingBody);
  const std::string block(4096, 'y');
  for (int i = 0; i < 1000 && response.state == ResponseState::ReadingBody; ++i)
    TakeAll(&response, block, count);
  EXPECT_TRUE(response.cutShort);
  EXPECT_EQ(response.state, ResponseState::Complete);
  EXPECT_EQ(written, kMaxBodyBytes);
}

TEST(Response, ReceiveSizesAndLimitsFollowTheBodyMode) {
  HttpResponse r;
  EXPECT_EQ(NextReceiveSize(r), 1024u);
  EXPECT_EQ(ReceiveLimitSeconds(r), 10);
  const BodySink ignore = [](const char*, size_t) {};
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 3000\r\n\r\n";
  TakeResponseBytes(&r, head.data(), head.size(), ignore);
  EXPECT_EQ(NextReceiveSize(r), 1024u);
  const std::string body(2500, 'b');
  TakeResponseBytes(&r, body.data(), body.size(), ignore);
  EXPECT_EQ(NextReceiveSize(r), 500u);
  EXPECT_EQ(ReceiveLimitSeconds(r), 10);

  HttpResponse c;
  const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  TakeResponseBytes(&c, chunked.data(), chunked.size(), ignore);
  EXPECT_EQ(NextReceiveSize(c), 16u);
  const std::string size = "7d0\r\n";  // 2000
  TakeAll(&c, size, ignore);
  EXPECT_EQ(NextReceiveSize(c), 1024u);
}

TEST(ElapsedSeconds, CountsOnlyForwardSteps) {
  ElapsedSeconds e;
  StartElapsed(&e, 1000);
  EXPECT_EQ(UpdateElapsed(&e, 1003), 3);
  EXPECT_EQ(UpdateElapsed(&e, 1003 - 3600), 3);  // the clock set back an hour
  EXPECT_EQ(UpdateElapsed(&e, 1005 - 3600), 5);
  StartElapsed(&e, 2147483640);  // 2038-01-19 03:14:00
  EXPECT_EQ(UpdateElapsed(&e, 2147483650), 10);
}

}  // namespace
