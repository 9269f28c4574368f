/*
 * Passes each course event to the registered modules, one after another in list order. The list
 * holds plain pointers, so a module must outlive its place in it. A module must not add to or
 * clear the list from inside one of these calls, as that would invalidate the running loop.
 */
#include "game/core/CourseModule.h"

namespace kelvane {

bool CourseModules::build(const CourseBuild& build, const std::function<bool()>& stop) const
{
    for (CourseModule* m : list_) {
        if (stop && stop()) return false;
        m->build(build);
    }
    // Asking once more catches a stop raised during the last build, so three modules mean up to
    // four questions. Modules already built are not undone here.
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

void CourseModules::roundEnded(const RoundResult& result, const FrameTime& time) const
{
    for (CourseModule* m : list_) m->roundEnded(result, time);
}

void CourseModules::courseAbandoned() const
{
    for (CourseModule* m : list_) m->courseAbandoned();
}

void CourseModules::simulate(const FrameTime& time) const
{
    for (CourseModule* m : list_) m->simulate(time);
}

void CourseModules::simulateFeedback(const FrameTime& time, const Round& round) const
{
    for (CourseModule* m : list_) m->simulateFeedback(time, round);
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
