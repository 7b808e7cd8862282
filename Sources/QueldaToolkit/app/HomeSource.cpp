#include "HomeSource.h"

namespace {

// The figures of every source the subsystems registered.
class LiveHomeSource : public HomeSource {
public:
    explicit LiveHomeSource(QObject* parent)
        : HomeSource(parent)
    {
        for (const HomeFigureSources::Source& source : HomeFigureSources::all()) {
            if (source.watch)
                source.watch(this, [this] { emit changed(); });
        }
    }

    HomeFigures figures() const override
    {
        HomeFigures f;
        for (const HomeFigureSources::Source& source : HomeFigureSources::all()) {
            if (source.read)
                source.read(f);
        }
        return f;
    }

    void start() override
    {
        for (const HomeFigureSources::Source& source : HomeFigureSources::all()) {
            if (source.start)
                source.start();
        }
    }
};

} // namespace

HomeSource* HomeSource::live(QObject* parent)
{
    return new LiveHomeSource(parent);
}
