#include "register_expert.h"

#include <map>
#include <mutex>
#include <set>

#include "hxr5_hex.h"
#include "hxr5_register_names.h"

namespace {

struct Database {
    std::mutex lock;
    std::map<uint32_t, std::set<std::string>> classes;
    std::map<uint32_t, RegisterExpert::ValueDecoder> decoders;
};

Database& TheDatabase() {
    static Database database;
    return database;
}

}  // namespace

std::string RegisterExpert::GetRegisterName(uint32_t regNum) {
    const char* name = HXR5RegisterNumberToName(regNum);
    if (name && *name)
        return name;
    if (regNum <= 512)
        return "Reg " + std::to_string(regNum);
    return "Reg 0x" + HXR5Hex(regNum, regNum < 0x10000 ? 4 : 8);
}

std::string RegisterExpert::GetRegisterValueText(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID) {
    ValueDecoder decoder;
    {
        Database& db = TheDatabase();
        std::lock_guard<std::mutex> guard(db.lock);
        const auto it = db.decoders.find(regNum);
        if (it == db.decoders.end())
            return std::string();
        decoder = it->second;
    }
    // A decoder that throws decodes nothing; nothing escapes the library.
    try {
        return decoder(regNum, value, deviceID);
    } catch (...) {
        return std::string();
    }
}

bool RegisterExpert::IsRegisterOfClass(uint32_t regNum, const std::string& className) {
    Database& db = TheDatabase();
    std::lock_guard<std::mutex> guard(db.lock);
    const auto it = db.classes.find(regNum);
    return it != db.classes.end() && it->second.count(className) != 0;
}

void RegisterExpert::AddRegisterClass(uint32_t regNum, const std::string& className) {
    Database& db = TheDatabase();
    std::lock_guard<std::mutex> guard(db.lock);
    db.classes[regNum].insert(className);
}

void RegisterExpert::RemoveRegisterClass(uint32_t regNum, const std::string& className) {
    Database& db = TheDatabase();
    std::lock_guard<std::mutex> guard(db.lock);
    const auto it = db.classes.find(regNum);
    if (it != db.classes.end())
        it->second.erase(className);
}

void RegisterExpert::SetValueDecoder(uint32_t regNum, ValueDecoder decoder) {
    Database& db = TheDatabase();
    std::lock_guard<std::mutex> guard(db.lock);
    if (decoder)
        db.decoders[regNum] = std::move(decoder);
    else
        db.decoders.erase(regNum);
}
