#pragma once

#include <lv2/urid/urid.h>

#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace lv2host
{
/** The host's URI <-> URID table, offered to plug-ins as urid:map and urid:unmap. */
class UridMap
{
public:
    UridMap()
    {
        mapFeature.handle = this;
        mapFeature.map = [] (LV2_URID_Map_Handle handle, const char* uri) { return static_cast<UridMap*> (handle)->map (uri); };

        unmapFeature.handle = this;
        unmapFeature.unmap = [] (LV2_URID_Unmap_Handle handle, LV2_URID urid) { return static_cast<UridMap*> (handle)->unmap (urid); };
    }

    UridMap (const UridMap&) = delete;
    UridMap& operator= (const UridMap&) = delete;

    LV2_URID map (const char* uri)
    {
        // Plug-ins may map from their own threads.
        const std::lock_guard<std::mutex> lock (mutex);

        if (const auto found = ids.find (uri); found != ids.end())
            return found->second;

        uris.emplace_back (uri);
        const auto id = static_cast<LV2_URID> (uris.size());
        ids.emplace (uris.back(), id);
        return id;
    }

    const char* unmap (LV2_URID urid)
    {
        const std::lock_guard<std::mutex> lock (mutex);

        if (urid == 0 || urid > uris.size())
            return nullptr;

        // A deque keeps earlier strings in place, so the pointer stays valid.
        return uris[urid - 1].c_str();
    }

    LV2_URID_Map* getMapFeature() noexcept { return &mapFeature; }
    LV2_URID_Unmap* getUnmapFeature() noexcept { return &unmapFeature; }

private:
    std::mutex mutex;
    std::deque<std::string> uris;
    std::unordered_map<std::string, LV2_URID> ids;
    LV2_URID_Map mapFeature {};
    LV2_URID_Unmap unmapFeature {};
};
} // namespace lv2host
