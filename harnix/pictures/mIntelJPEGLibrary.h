#pragma once
// Writing a picture to a JPEG file.

#include <cstdint>
#include <string>

class cDIBSection;

namespace win {
class FolderIndex;
}

namespace mIntelJPEGLibrary {

// The error that a failed write raises.
inline constexpr int32_t ErrJpeg = 26001;

// Writes the picture to the JPEG file at the quality (the program passes 90). The file is written
// beside the path under another name and then put in its place, so that a failed write leaves an
// existing file whole; a replaced file's permissions and access and modification times pass to
// the new one, and a name that differs only in case replaces the file found. Returns true; a
// failure raises 26001 ("Failed to save to JPG " and a negative code), a read-only existing file
// 75 before anything is written.
bool SaveDibToJpeg(const cDIBSection& picture, const std::string& path, int32_t quality);

// The same for a file of a folder whose names the index holds: the name is looked up without regard
// to case in the index, not by reading the folder again, and the file written joins the index. A
// task that writes many files into a large folder then takes a time in proportion to its files.
bool SaveDibToJpeg(const cDIBSection& picture, win::FolderIndex& folder, const std::string& name,
                   int32_t quality);

} // namespace mIntelJPEGLibrary
