// The adapter factory: a tunnel's adapter of its settings' role, whose name
// belongs to the tunnel's card (when it has one), so that a card that comes
// back gets its adapter's name again.
#include "adapter_factory.h"

#include <gtest/gtest.h>

#include "windows_tun.h"

TEST(AdapterFactory, TheAdapterOfACardsTunnelKeepsItsNameForTheCard) {
    for (const char* card : {"TibuIP25G_QX0001ZOK0000042", ""}) {
        QuillorSettings settings;
        settings.mode = AppMode::SERVER;
        settings.cardId = card;
        const std::unique_ptr<TunIF> adapter = makeAdapter(settings);
        const auto* tun = dynamic_cast<const WindowsTun*>(adapter.get());
        ASSERT_NE(tun, nullptr);
        EXPECT_EQ(tun->getNameOwner(), card);
    }
}
