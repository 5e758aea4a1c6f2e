// The streaming text rewrite gives the lines the line splitting of every other reader gives,
// kept by the filter, each ended by CR LF, wherever the pieces it reads end: inside a line, between
// the CR and the LF of a line end, inside a line over 255 characters, at a character 26.
#include "host/disk/text_rewrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "host/disk/disk_faults_fixture.h"
#include "host/disk/disk_fixture.h"
#include "host/disk/host_file_reader.h"
#include "host/disk/text_lines.h"

namespace bv {
namespace {

bool NotRemark(std::string_view line) { return line.substr(0, 3) != "REM"; }
bool NotRemarkNorBlank(std::string_view line) { return !line.empty() && NotRemark(line); }

// A file handed over in pieces of the given lengths (the last length again and again), as a
// drive whose reads come short would hand it.
class PieceReader : public FileReader {
 public:
  PieceReader(std::string text, std::vector<size_t> pieces)
      : text_(std::move(text)), pieces_(std::move(pieces)) {}
  int Read(uint8_t* buffer, size_t size, size_t* got) override {
    const size_t piece = pieces_[std::min(next_++, pieces_.size() - 1)];
    *got = std::min({size, piece, text_.size() - at_});
    std::memcpy(buffer, text_.data() + at_, *got);
    at_ += *got;
    return 0;
  }
  int ReadAt(uint64_t, uint8_t*, size_t, size_t* got) override {
    *got = 0;
    return kDiskReadError;
  }
  int Size(uint64_t* size) override {
    *size = text_.size();
    return 0;
  }
  DosStamp Stamp() const override { return {}; }

 private:
  std::string text_;
  std::vector<size_t> pieces_;
  size_t next_ = 0;
  size_t at_ = 0;
};

// What the rewrite must give: the leading line, then the kept lines as the line splitting finds
// them in the whole text at once.
std::string Expected(const std::string& text, bool (*keep)(std::string_view)) {
  std::string expected = "REM New\r\n";
  TextLineSplitter splitter([&](std::string_view line) {
    if (keep(line)) expected.append(line).append("\r\n");
  });
  splitter.Feed(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  splitter.Finish();
  return expected;
}

class TextRewriteTest : public DiskTest {
 protected:
  // The rewrite of `source` into a fresh file of the test's directory: its bytes, or the error.
  std::string Rewrite(FileReader& source, bool (*keep)(std::string_view), int* error) {
    const std::string path = Host("out");
    unlink(path.c_str());
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    EXPECT_GE(fd, 0);
    FaultSeam seam;
    *error = WriteRewrittenText(seam, source, {"REM New"}, keep, fd);
    close(fd);
    return ReadHost("out");
  }
  std::string Rewrite(const std::string& text, std::vector<size_t> pieces,
                      bool (*keep)(std::string_view) = NotRemark) {
    PieceReader reader(text, std::move(pieces));
    int error = -1;
    std::string written = Rewrite(reader, keep, &error);
    EXPECT_EQ(error, 0);
    return written;
  }
};

TEST_F(TextRewriteTest, TheLinesAreTheSameWhereverThePiecesEnd) {
  const std::string longLine(300, 'L');
  struct Case {
    const char* what;
    std::string text;
    std::string expected;  // after the leading line
    bool (*keep)(std::string_view) = NotRemark;
  };
  const Case cases[] = {
      {"lines split across pieces", "SET A=1\r\nSET B=22\r\nSET C=333\r\n",
       "SET A=1\r\nSET B=22\r\nSET C=333\r\n"},
      {"a CR at a piece's end, its LF in the next", "A\r\nB\r\n\r\nC\r\n", "A\r\nB\r\n\r\nC\r\n"},
      {"lone line ends", "A\rB\nC\r\r\nD\n\nE", "A\r\nB\r\nC\r\n\r\nD\r\n\r\nE\r\n"},
      {"a character 26 in a line", "A\r\nB\x1aREM C\r\nD\r\n", "A\r\nB\r\n"},
      {"a character 26 at a line's start",
       "A\r\n\x1a"
       "B\r\n",
       "A\r\n"},
      {"lines of 255 and 256 characters",
       longLine.substr(0, 255) + "\r\n" + longLine.substr(0, 256) + "\r\nB\r\n",
       longLine.substr(0, 255) + "\r\n" + longLine.substr(0, 255) + "\r\nB\r\n"},
      {"a line over 255 characters", "A\r\n" + longLine + "\r\nREM " + longLine + "\r\nB\r\n",
       "A\r\n" + longLine.substr(0, 255) + "\r\nB\r\n"},
      {"kept runs and remark runs alternating",
       "A\r\nB\r\nREM x\r\nREM y\r\nC\r\n\r\nREM z\r\nD\r\nE\r\nREM\r\n",
       "A\r\nB\r\nC\r\n\r\nD\r\nE\r\n"},
      {"blank lines dropped too", "A\r\n\r\nREM x\r\n\r\n\nB\r\n", "A\r\nB\r\n", NotRemarkNorBlank},
      {"an empty file", "", ""},
      {"no line end after the last line", "A\r\nREM x\r\nLAST", "A\r\nLAST\r\n"},
      {"a remark as the last line, without a line end", "A\r\nREM x", "A\r\n"},
      {"a last line over 255 characters without a line end", "A\r\n" + longLine,
       "A\r\n" + longLine.substr(0, 255) + "\r\n"},
  };
  for (const Case& c : cases) {
    const std::string expected = "REM New\r\n" + c.expected;
    // The splitting the other readers use agrees, so the splits below are measured against it.
    ASSERT_EQ(Expected(c.text, c.keep), expected) << c.what;
    EXPECT_EQ(Rewrite(c.text, {c.text.size() + 1}, c.keep), expected) << c.what << ", one piece";
    EXPECT_EQ(Rewrite(c.text, {1}, c.keep), expected) << c.what << ", a byte a piece";
    for (size_t split = 1; split < c.text.size(); ++split) {
      EXPECT_EQ(Rewrite(c.text, {split, c.text.size()}, c.keep), expected)
          << c.what << ", pieces ending at " << split;
    }
  }
}

// Files longer than a piece, read by the rewrite's own pieces and by short ones of odd lengths:
// the same lines as the splitting of the whole.
TEST_F(TextRewriteTest, LongFilesAreTheFilteredTextInPiecesOfAnyLength) {
  struct Case {
    const char* what;
    int remarkEvery;  // 0: none
    int oddEvery;     // a line of another shape every so many lines; 0: none
  };
  const Case cases[] = {
      {"a remark line every fifth line", 5, 0},
      {"no remark line", 0, 0},
      {"lone line ends, long lines and blank lines now and then", 7, 97},
  };
  for (const Case& c : cases) {
    std::string text = "REM Old / AUTOEXEC.BAT\r\n";
    for (int i = 0; text.size() < 700000; ++i) {
      if (c.remarkEvery != 0 && i % c.remarkEvery == 0) {
        text += "REM remark line " + std::to_string(i) + "\r\n";
      } else if (c.oddEvery != 0 && i % c.oddEvery == 0) {
        const char* ends[] = {"\n", "\r", "\r\n"};
        text += std::string(static_cast<size_t>(i % 400), 'W') + ends[i % 3];
      } else {
        text += "SET V" + std::to_string(i) + "=C:\\SOME\\PATH\\" + std::to_string(i * 7) + "\r\n";
      }
    }
    const std::string expected = Expected(text, NotRemark);
    for (const std::vector<size_t>& pieces :
         {std::vector<size_t>{text.size()}, {131072}, {4093}, {1, 65537, 3, 200001}}) {
      EXPECT_EQ(Rewrite(text, pieces), expected) << c.what << ", pieces of " << pieces[0];
    }
  }
}

// A long run of kept lines whose bytes lie alike within the blocks of both files is copied by
// the kernel from the source file: from where the dropped lines before it make it so, across the
// pieces read, to a line that ends it in any place of a piece.
TEST_F(TextRewriteTest, RunsTheKernelCopiesAreTheFilteredText) {
  auto body = [](int lines, int from) {
    std::string text;
    for (int i = from; i < from + lines; ++i) {
      text += "SET V" + std::to_string(i) + "=" + std::string(static_cast<size_t>(i % 17), 'x') +
              "\r\n";
    }
    return text;
  };
  // A remark line of 4096 bytes with its line end leaves what follows it where it lay in the
  // block; the leading line is as long as the former first line.
  const std::string block = "REM " + std::string(4090, 'r') + "\r\n";
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"a body after a first line as long as the new one", "REM Old\r\n" + body(40000, 0)},
      {"runs after a block of remarks each", "REM Old\r\n" + body(9000, 0) + block +
                                                 body(20000, 9000) + block + block +
                                                 body(15000, 29000) + "REM x\r\nTAIL"},
      // The long line is 45 bytes shorter in the rewrite; the remark after it makes it up.
      {"a run ended by a long line and a lone LF",
       "REM Old\r\n" + body(12000, 0) + std::string(300, 'L') + "\r\n" + "REM " +
           std::string(4045, 'r') + "\r\n" + body(12000, 12000) + "SET LF=1\n" + body(3000, 24000)},
      {"a run ended by the text's end", "REM Old\r\n" + body(30000, 0) + "END\x1a" + body(10, 0)},
      {"a run that is not where it lay in the block", "REM Older\r\n" + body(30000, 0)},
  };
  for (const Case& c : cases) {
    WriteHost("in", c.text);
    std::unique_ptr<FileReader> reader;
    ASSERT_EQ(HostFileReader::Open(nullptr, Host("in"), &reader), 0);
    int error = -1;
    EXPECT_EQ(Rewrite(*reader, NotRemark, &error), Expected(c.text, NotRemark)) << c.what;
    EXPECT_EQ(error, 0) << c.what;
  }
}

class TextRewriteFaultTest : public TwoDriveDiskTest {};

// A write failed anywhere in a rewrite that the kernel copies in part (the writes of the run's
// start, the kernel's pieces, the rest) leaves the file as it was and no temporary file.
TEST_F(TextRewriteFaultTest, AFailedWriteOfAKernelCopiedRunLeavesTheFileAsItWas) {
  std::string old = "REM Old\r\n";
  for (int i = 0; old.size() < 600000; ++i) old += "SET V" + std::to_string(i) + "=1\r\n";
  old += "REM x\r\nLAST\r\n";
  WriteHost("c/tav/BODY.A01", old);
  const std::string expected = Expected(old, NotRemark);
  for (int n = 1;; ++n) {
    FailNthFileOperation(disk(), n, FileStep::kWrite);
    StagedFile staged;
    int result = disk().StageTextRewrite("C:\\TAV\\BODY.A01", "C:\\TAV\\BODY.A01", {"REM New"},
                                         NotRemark, &staged);
    if (result == 0) result = disk().Commit({&staged});
    FailNthFileOperation(disk(), 0);
    EXPECT_EQ(HostNames("c/tav"), (std::vector<std::string>{"BODY.A01"})) << n;
    if (result == 0) break;
    EXPECT_EQ(result, 101) << n;
    EXPECT_EQ(ReadHost("c/tav/BODY.A01"), old) << n;
    ASSERT_LT(n, 40);
  }
  EXPECT_EQ(ReadHost("c/tav/BODY.A01"), expected);
}

}  // namespace
}  // namespace bv
