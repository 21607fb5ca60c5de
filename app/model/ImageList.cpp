#include "app/model/ImageList.h"

namespace {

std::function<QIcon(int)>& Provider() {
    static std::function<QIcon(int)> provider;
    return provider;
}

} // namespace

QIcon ImageListIcon(int index) {
    const auto& provider = Provider();
    return provider ? provider(index) : QIcon();
}

void SetImageListProvider(std::function<QIcon(int)> provider) {
    Provider() = std::move(provider);
}
