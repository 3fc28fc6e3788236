#include "register_expert.h"

#include <cstdlib>

#include "register_tables.h"
#include "shared_register_database.h"

namespace {

void ReleaseAtExit();

// Made on the first query and never freed, so that neither a static
// initialiser nor a thread still running at exit meets it half-built or gone;
// at exit only its database is released (and its destruction logged).
SharedRegisterDatabase& TheExpert() {
    static SharedRegisterDatabase* expert = [] {
        auto* shared = new SharedRegisterDatabase(&BuildRegisterExpertDatabase, "RegisterExpert");
        std::atexit(&ReleaseAtExit);
        return shared;
    }();
    return *expert;
}

void ReleaseAtExit() { TheExpert().Release(); }

}  // namespace

std::string RegisterExpert::GetRegisterName(uint32_t regNum) {
    return TheExpert().Run([&](const RegisterDatabase& db) { return db.FindRegisterName(regNum); });
}

std::string RegisterExpert::GetRegisterValueText(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID) {
    return TheExpert().Run([&](const RegisterDatabase& db) {
        // A decoder that throws decodes nothing; nothing escapes the library.
        try {
            return db.DecodeRegisterValue(regNum, value, deviceID);
        } catch (...) {
            return std::string();
        }
    });
}

HXR5InputCrosspointID RegisterExpert::GetInputXptForRegisterLane(uint32_t regNum, uint32_t lane) {
    return TheExpert().Run([&](const RegisterDatabase& db) { return db.FindInputOfLane(regNum, lane); });
}

std::set<uint32_t> RegisterExpert::RegistersOfClass(const std::string& className) {
    return TheExpert().Run([&](const RegisterDatabase& db) { return db.FindRegistersOfClass(className); });
}

bool RegisterExpert::IsRegisterOfClass(uint32_t regNum, const std::string& className) {
    return TheExpert().Run([&](const RegisterDatabase& db) { return db.RegisterHasClass(regNum, className); });
}

int32_t RegisterExpert::InstancesBuilt() { return TheExpert().Total(); }

int32_t RegisterExpert::InstancesAlive() { return TheExpert().Extant(); }

bool GetCrosspointSelectGroupRegisterInfo(HXR5InputCrosspointID input, uint32_t& regNum, uint32_t& lane) {
    return TheExpert().Run(
        [&](const RegisterDatabase& db) { return db.FindCrosspointSelectLane(input, regNum, lane); });
}
