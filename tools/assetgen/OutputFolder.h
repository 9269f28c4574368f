#pragma once
// Where the generator writes: the game folder. Pictures go through the
// engine's own PNG writer on a null device, so they are what the engine reads.

#include "tools/assetgen/Raster.h"

#include <irrlicht.h>

#include <string>
#include <vector>

namespace kelvane::assetgen {

class OutputFolder {
public:
    // Throws std::runtime_error when the null device cannot be made.
    explicit OutputFolder(std::string root);
    ~OutputFolder();
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    const std::string& root() const { return root_; }
    std::string path(const std::string& relative) const { return root_ + "/" + relative; }

    // Each writes `relative` under the root, making its folders; throws
    // std::runtime_error on failure. Every written name is remembered.
    void writePng(const std::string& relative, const Raster& picture);
    void writeFile(const std::string& relative, const std::string& bytes);

    std::string pngBytes(const Raster& picture);
    const std::vector<std::string>& written() const { return written_; }

    irr::IrrlichtDevice* device() const { return device_; }

private:
    irr::video::IImage* toImage(const Raster& picture);

    std::string root_;
    irr::IrrlichtDevice* device_ = nullptr;
    std::vector<std::string> written_;
};

} // namespace kelvane::assetgen
