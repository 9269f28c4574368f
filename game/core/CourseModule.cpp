#include "game/core/CourseModule.h"

namespace kelvane {

bool CourseModules::build(const CourseBuild& build, const std::function<bool()>& stop) const
{
    for (CourseModule* m : list_) {
        if (stop && stop()) return false;
        m->build(build);
    }
    return !(stop && stop());
}

void CourseModules::beforeLoad() const
{
    for (CourseModule* m : list_) m->beforeLoad();
}

void CourseModules::afterLoad() const
{
    for (CourseModule* m : list_) m->afterLoad();
}

void CourseModules::roundStarted() const
{
    for (CourseModule* m : list_) m->roundStarted();
}

void CourseModules::roundEnded() const
{
    for (CourseModule* m : list_) m->roundEnded();
}

void CourseModules::courseAbandoned() const
{
    for (CourseModule* m : list_) m->courseAbandoned();
}

void CourseModules::update(const FrameTime& time) const
{
    for (CourseModule* m : list_) m->update(time);
}

void CourseModules::draw(DrawLayer layer, const Round& round) const
{
    for (CourseModule* m : list_) m->draw(layer, round);
}

void CourseModules::endOfRun() const
{
    for (CourseModule* m : list_) m->endOfRun();
}

} // namespace kelvane
