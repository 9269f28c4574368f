#pragma once
// The courses: for each description under assets/courses, its course file,
// scene, ground mesh and pictures, sky faces and path; and the buoy they share.

#include "tools/assetgen/CourseDesign.h"
#include "tools/assetgen/OutputFolder.h"

#include <string>

namespace kelvane::assetgen {

void writeCourseProps(OutputFolder& out);
void writeCourse(OutputFolder& out, const CourseDesign& design);
// Every "*.cfg" under `assetsDir`/courses, in name order.
void writeCourses(OutputFolder& out, const std::string& assetsDir);

} // namespace kelvane::assetgen
