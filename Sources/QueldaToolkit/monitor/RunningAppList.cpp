#include "RunningApps.h"
namespace {
class NoApps : public RunningApps {
public:
    QList<RunningApp> list() override { return {}; }
};
}
std::shared_ptr<RunningApps> RunningApps::system() { return std::make_shared<NoApps>(); }
