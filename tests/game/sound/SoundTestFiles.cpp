/*
 * Makes sound files in memory and serves them through Irrlicht's archive interface. The two
 * generators return complete files as bytes: the WAV is written field by field in little-endian
 * order, the Ogg comes from the Vorbis encoder. A test stores such bytes in the archive under a
 * path, and opening that path yields a reader that views the stored bytes without copying them.
 * The reader keeps the claimed size apart from the number of bytes it will hand out, so a
 * truncated file looks whole until it is read.
 */
#include "SoundTestFiles.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kelvane::test {
namespace {

void put16(Bytes& b, unsigned v)
{
    b.push_back(static_cast<unsigned char>(v & 0xff));
    b.push_back(static_cast<unsigned char>((v >> 8) & 0xff));
}

void put32(Bytes& b, std::uint32_t v)
{
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

void putTag(Bytes& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

// Holds a reference to the archive's bytes, so the archive must outlive the reader, and its path
// must not be stored again while the reader is in use.
class MemoryFile : public irr::io::IReadFile {
public:
    MemoryFile(const Bytes& bytes, std::size_t delivered, const irr::io::path& name)
        : bytes_(bytes), delivered_(delivered), name_(name)
    {
    }

    irr::s32 read(void* buffer, irr::u32 sizeToRead) override
    {
        // seek() accepts positions up to the claimed size, so pos_ can lie past delivered_, and
        // the test keeps the unsigned subtraction from wrapping. With 1000 bytes claimed and 600
        // delivered, a read of 500 at 400 returns 200, and one at 800 returns 0.
        const std::size_t left = pos_ < delivered_ ? delivered_ - pos_ : 0;
        const std::size_t n = std::min<std::size_t>(sizeToRead, left);
        if (n) std::memcpy(buffer, bytes_.data() + pos_, n);
        pos_ += n;
        return static_cast<irr::s32>(n);
    }
    bool seek(long finalPos, bool relativeMovement) override
    {
        const long target = relativeMovement ? static_cast<long>(pos_) + finalPos : finalPos;
        if (target < 0 || target > getSize()) return false;
        pos_ = static_cast<std::size_t>(target);
        return true;
    }
    long getSize() const override { return static_cast<long>(bytes_.size()); }
    long getPos() const override { return static_cast<long>(pos_); }
    const irr::io::path& getFileName() const override { return name_; }

private:
    const Bytes& bytes_;
    std::size_t delivered_;
    std::size_t pos_ = 0;
    irr::io::path name_;
};

void appendPages(ogg_stream_state& os, Bytes& out, bool flush)
{
    ogg_page page;
    // Pageout yields a page once enough data has gathered; flush forces out whatever is waiting.
    while (flush ? ogg_stream_flush(&os, &page) : ogg_stream_pageout(&os, &page)) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    }
}

} // namespace

Bytes makeWav(int milliseconds, std::int16_t amplitude, int rate)
{
    const std::uint32_t samples = static_cast<std::uint32_t>(rate) * static_cast<std::uint32_t>(milliseconds) / 1000;
    Bytes b;
    putTag(b, "RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data header make 36. At 22050 Hz, 100 ms is 2205 samples, giving 4446.
    put32(b, 36 + samples * 2);
    putTag(b, "WAVE");
    putTag(b, "fmt ");
    put32(b, 16);
    put16(b, 1);  // PCM
    put16(b, 1);  // mono
    put32(b, static_cast<std::uint32_t>(rate));
    put32(b, static_cast<std::uint32_t>(rate) * 2);
    put16(b, 2);
    put16(b, 16);
    putTag(b, "data");
    put32(b, samples * 2);
    for (std::uint32_t i = 0; i < samples; ++i) {
        const int v = (i % 50) < 25 ? amplitude : -amplitude;
        // Going through 16 bits keeps the two's complement pattern: -1000 becomes 0xFC18, stored
        // as 18 FC.
        put16(b, static_cast<unsigned>(static_cast<std::uint16_t>(static_cast<std::int16_t>(v))));
    }
    return b;
}

Bytes makeOgg(int milliseconds, float amplitude, int rate)
{
    vorbis_info vi;
    vorbis_info_init(&vi);
    vorbis_encode_init_vbr(&vi, 1, rate, 0.3f);
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);

    Bytes out;
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    // Ogg Vorbis needs the audio to begin on a fresh page, so the headers are flushed before any
    // audio packet goes in.
    appendPages(os, out, true);

    const int samples = rate * milliseconds / 1000;
    // The <= allows one more pass with n at 0 after the last samples. For 2205 samples the passes
    // take 1024, 1024, 157 and 0.
    for (int done = 0; done <= samples;) {
        const int n = std::min(1024, samples - done);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&vd, n);
            for (int i = 0; i < n; ++i)
                buffer[0][i] = amplitude * std::sin(2.f * 3.14159265f * 441.f * float(done + i) / float(rate));
        }
        vorbis_analysis_wrote(&vd, n);  // 0 marks the end
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                appendPages(os, out, false);
            }
        }
        if (n == 0) break;
        done += n;
    }
    // Writes the last, partly filled page, which pageout may have held back.
    appendPages(os, out, true);

    ogg_stream_clear(&os);
    // The block goes before the dsp state it was set up from, and the info last, because the dsp
    // state points to it.
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

MemoryArchive::MemoryArchive(irr::io::IFileSystem* fs) : list_(fs->createEmptyFileList("", false, false)) {}

MemoryArchive::~MemoryArchive() { list_->drop(); }

void MemoryArchive::put(const std::string& path, Bytes bytes)
{
    // Taken before the move empties the vector.
    const std::size_t size = bytes.size();
    files_[path] = Entry{std::move(bytes), size};
}

// delivered must not exceed bytes.size(), because read() limits its copy by delivered alone.
void MemoryArchive::putTruncated(const std::string& path, Bytes bytes, std::size_t delivered)
{
    files_[path] = Entry{std::move(bytes), delivered};
}

irr::io::IReadFile* MemoryArchive::createAndOpenFile(const irr::io::path& filename)
{
    auto it = files_.find(filename.c_str());
    if (it == files_.end()) return nullptr;
    // Counts successful opens only; a failed lookup has already returned.
    ++opens_;
    return new MemoryFile(it->second.bytes, it->second.delivered, filename);
}

irr::io::IReadFile* MemoryArchive::createAndOpenFile(irr::u32) { return nullptr; }

} // namespace kelvane::test
