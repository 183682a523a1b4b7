// After every change of the data buffer the file name above the pages and
// the two checksum panels show what the buffer now holds, or are empty:
// never the values of an image the buffer held before.
#include <QLabel>
#include <QLineEdit>
#include <array>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>

#include "PortedProgram.h"
#include "messages/Format.h"
#include "protocol/Checks.h"
#include "ui/RadioGroup.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Random bytes without 0xFF, so that no range is trimmed.
Bytes Image(size_t size, uint32_t seed) {
  Bytes image(size);
  std::mt19937 random(seed);
  for (auto& b : image) b = static_cast<uint8_t>(random() % 255);
  return image;
}

std::string WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path.string();
}

uint32_t Crc(const Bytes& b) { return CRC32Block(b.data(), 0, static_cast<uint32_t>(b.size() - 1)); }
uint32_t Sum(const Bytes& b) { return ByteSum32(b.data(), 0, static_cast<uint32_t>(b.size() - 1)); }

struct Program : PortedProgram {
  using PortedProgram::PortedProgram;
  // Unit 1 answers a read with `image`, 4 KB an answer.
  void AnswerBlocks(const Bytes& image) {
    for (size_t at = 0; at < image.size(); at += 4096)
      Answer({image.begin() + static_cast<long>(at), image.begin() + static_cast<long>(at + 4096)});
  }

  std::string Name() const { return w->ProductEditX->text().toStdString(); }
  std::string Panel(int i) const { return w->StatusPanels[i]->text().toStdString(); }
};

class BufferPanels : public ScratchFolderTest {
 public:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    a = Image(0x10000, 1);
    b = Image(0x10000, 2);
    two = Image(0x200000, 3);
    chip = Image(0x10000, 4);
    unnamed = Image(0x10000, 5);
    aFile = WriteFile(dir_ / "a.bin", a);
    bFile = WriteFile(dir_ / "b.bin", b);
    twoFile = WriteFile(dir_ / "two.bin", two);
    badFile = (dir_ / "bad.hex").string();
    std::ofstream(badFile) << ":10000000ZZ\n";
    // A project of a 2 MB flash, its product the file it was loaded from;
    // and one of the same chip as the job, saved with no product on show.
    {
      Program maker(dir_);
      maker.Chip("W25x16xx");
      maker.Load(twoFile);
      maker.answer = twoProject = (dir_ / "two.TKP").string();
      maker.w->SaveToTesmelProjectClick();
    }
    {
      Program maker(dir_);
      maker.Chip("24xx512");
      maker.Load(WriteFile(dir_ / "unnamed.bin", unnamed));
      maker.w->ProductEditX->clear();
      maker.answer = unnamedProject = (dir_ / "unnamed.TKP").string();
      maker.w->SaveToTesmelProjectClick();
    }
    ASSERT_TRUE(std::filesystem::exists(twoProject));
    ASSERT_TRUE(std::filesystem::exists(unnamedProject));
  }

  Bytes a, b, two, chip, unnamed;
  std::string aFile, bFile, badFile, twoFile, twoProject, unnamedProject;
};

// What the window shows of the buffer.
struct OnShow {
  std::string name;                  // above the pages; the data file name too
  std::optional<Bytes> file;         // the file's image, when the buffer holds one
  std::optional<Bytes> image;        // the image summed as the chip's; none: no image
};

struct Change {
  const char* name;
  std::function<void(Program&, const BufferPanels&)> act;
  std::function<OnShow(const BufferPanels&)> shown;
};

}  // namespace

// Each change of the buffer, from a 64 KB file loaded for a 24xx512.
TEST_F(BufferPanels, ShowWhatTheBufferHolds) {
  const Change changes[] = {
      {"another data file", [](Program& p, const BufferPanels& t) { p.Load(t.bFile); },
       [](const BufferPanels& t) { return OnShow{t.bFile, t.b, t.b}; }},
      // The refused file leaves the image loaded before, and its panels.
      {"a refused file", [](Program& p, const BufferPanels& t) { p.Load(t.badFile); },
       [](const BufferPanels& t) { return OnShow{t.aFile, t.a, t.a}; }},
      {"a project of another chip",
       [](Program& p, const BufferPanels& t) {
         p.answer = t.twoProject;
         p.w->LoadFromTesmelProjectClick();
       },
       [](const BufferPanels& t) { return OnShow{t.twoFile, t.two, t.two}; }},
      {"a project of the same chip without a product",
       [](Program& p, const BufferPanels& t) {
         p.answer = t.unnamedProject;
         p.w->LoadFromTesmelProjectClick();
       },
       [](const BufferPanels& t) { return OnShow{"", t.unnamed, t.unnamed}; }},
      // A chip's image is no file's: no file name, no file values.
      {"a chip read",
       [](Program& p, const BufferPanels& t) {
         p.w->SpeedButtonRDClick();
         p.AnswerBlocks(t.chip);
       },
       [](const BufferPanels& t) { return OnShow{"", std::nullopt, t.chip}; }},
      {"a read of the unit's stored image",
       [](Program& p, const BufferPanels& t) {
         p.w->ReadIntMemClick();
         p.AnswerBlocks(t.chip);
       },
       [](const BufferPanels& t) { return OnShow{"", std::nullopt, t.chip}; }},
      // A read cut short leaves no image at all.
      {"a chip read that fails half-way",
       [](Program& p, const BufferPanels& t) {
         p.w->SpeedButtonRDClick();
         p.Answer(Bytes(t.chip.begin(), t.chip.begin() + 4096));
         p.Answer(StatusPayload(5));
       },
       [](const BufferPanels&) { return OnShow{}; }},
      {"a chip change", [](Program& p, const BufferPanels&) { p.Chip("24xx02"); },
       [](const BufferPanels&) { return OnShow{}; }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    Program p(dir_);
    p.Chip("24xx512");
    p.Load(aFile);
    ASSERT_EQ(p.Name(), aFile);
    ASSERT_EQ(p.Panel(0), msg::Fmt("File CRC32 : 0x%0.8x", Crc(a)));

    change.act(p, *this);
    const OnShow s = change.shown(*this);
    const std::string fileName = s.name.substr(s.name.find_last_of('/') + 1);
    EXPECT_EQ(p.Name(), s.name);
    EXPECT_EQ(p.js->DataFileName, fileName);  // what a download names the image
    EXPECT_EQ(p.js->DataLoaded, s.image ? 1 : 0);
    if (!s.image) {
      EXPECT_EQ(p.Panel(0), "ACC CheckSum : ");
      EXPECT_EQ(p.Panel(1), "CRC CheckSum : ");
      continue;
    }
    EXPECT_EQ(p.Panel(0), s.file ? msg::Fmt("File CRC32 : 0x%0.8x", Crc(*s.file)) : "");
    EXPECT_EQ(p.Panel(1), msg::Fmt("Chip CRC32 : 0x%0.8x", Crc(*s.image)));
    p.w->RadioGroupX->SetItemIndex(0);  // "Use ACC32"
    p.w->RadioGroupXClick();
    EXPECT_EQ(p.Panel(0), s.file ? msg::Fmt("File ACC32 : 0x%0.8x", Sum(*s.file)) : "");
    EXPECT_EQ(p.Panel(1), msg::Fmt("Chip ACC32 : 0x%0.8x", Sum(*s.image)));
  }
}
