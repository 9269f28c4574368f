/*
 * Saves pictures and raw bytes below one root folder, using an Irrlicht device that lives as long
 * as the object. A picture is packed to 32-bit pixels, copied into an engine image and encoded
 * either to disk or to memory. Failures surface as exceptions, and a name joins the written list
 * after its write has passed the check.
 */
#include "tools/assetgen/OutputFolder.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace kelvane::assetgen {

using namespace irr;

OutputFolder::OutputFolder(std::string root) : root_(std::move(root)) {
    std::filesystem::create_directories(root_);
    SIrrlichtCreationParameters params;
    // The null driver opens no window, yet still creates images and encodes them.
    params.DriverType = video::EDT_NULL;
    params.LoggingLevel = ELL_WARNING;
    device_ = createDeviceEx(params);
    if (!device_) throw std::runtime_error("cannot create the engine's null device");
}

OutputFolder::~OutputFolder() {
    if (device_) device_->drop();
}

// The caller owns the returned image and must drop it.
video::IImage* OutputFolder::toImage(const Raster& picture) {
    const std::vector<std::uint32_t> argb = picture.argb();
    video::IImage* image = device_->getVideoDriver()->createImage(
        video::ECF_A8R8G8B8, core::dimension2du(static_cast<u32>(picture.width()), static_cast<u32>(picture.height())));
    if (!image) throw std::runtime_error("cannot create an image");
    // One block copy works because the packed words match A8R8G8B8 and the rows follow each other
    // without padding.
    std::memcpy(image->lock(), argb.data(), argb.size() * sizeof(std::uint32_t));
    image->unlock();
    return image;
}

void OutputFolder::writePng(const std::string& relative, const Raster& picture) {
    const std::string full = path(relative);
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    video::IImage* image = toImage(picture);
    const bool ok = device_->getVideoDriver()->writeImageToFile(image, full.c_str());
    // Dropped before the result is checked, so that the throw does not leak the image.
    image->drop();
    if (!ok) throw std::runtime_error("cannot write " + full);
    written_.push_back(relative);
}

std::string OutputFolder::pngBytes(const Raster& picture) {
    // Room for the uncompressed pixels plus headers: a 64 x 64 picture gets 16384 + 4096 = 20480
    // bytes.
    std::vector<char> buffer(static_cast<std::size_t>(picture.width()) * picture.height() * 4 + 4096);
    // The engine picks its encoder by the name's extension, so ".png" matters although no such
    // file appears on disk.
    io::IWriteFile* file = device_->getFileSystem()->createMemoryWriteFile(buffer.data(), static_cast<s32>(buffer.size()), "memory.png");
    video::IImage* image = toImage(picture);
    const bool ok = device_->getVideoDriver()->writeImageToFile(image, file);
    // The write position is the encoded length; it must be read before the file is dropped.
    const long size = file->getPos();
    image->drop();
    file->drop();
    if (!ok || size <= 0) throw std::runtime_error("cannot encode a PNG picture");
    return std::string(buffer.data(), static_cast<std::size_t>(size));
}

void OutputFolder::writeFile(const std::string& relative, const std::string& bytes) {
    const std::string full = path(relative);
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    // Binary mode keeps line ends and encoded data unchanged on every platform.
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + full);
    written_.push_back(relative);
}

} // namespace kelvane::assetgen
