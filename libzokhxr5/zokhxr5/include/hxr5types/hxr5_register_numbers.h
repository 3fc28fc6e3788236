// The one list of the card's basic registers 0 to 511: each entry X(name,
// number) gives an enumerator of HXR5RegisterNumber (hxr5_register_names.h)
// and the row of the name table that the register expert starts from.
// Every number appears once, in ascending order; the gaps are kRegReservedN.
#pragma once

// clang-format off
#define HXR5_REGISTERS_0_TO_511(X) \
    X(kRegGlobalControl, 0) \
    X(kRegCh1Control, 1) \
    X(kRegCh1PCIAccessFrame, 2) \
    X(kRegCh1OutputFrame, 3) \
    X(kRegCh1InputFrame, 4) \
    X(kRegCh2Control, 5) \
    X(kRegCh2PCIAccessFrame, 6) \
    X(kRegCh2OutputFrame, 7) \
    X(kRegCh2InputFrame, 8) \
    X(kRegVidProc1Control, 9) \
    X(kRegVidProcXptControl, 10) \
    X(kRegMixer1Coefficient, 11) \
    X(kRegSplitControl, 12) \
    X(kRegFlatMatteValue, 13) \
    X(kRegOutputTimingControl, 14) \
    X(kRegReserved15, 15) \
    X(kRegReserved16, 16) \
    X(kRegFlashProgramReg, 17) \
    X(kRegLineCount, 18) \
    X(kRegAud1Delay, 19) \
    X(kRegVidIntControl, 20) \
    X(kRegStatus, 21) \
    X(kRegInputStatus, 22) \
    X(kRegAud1Detect, 23) \
    X(kRegAud1Control, 24) \
    X(kRegAud1SourceSelect, 25) \
    X(kRegAud1OutputLastAddr, 26) \
    X(kRegAud1InputLastAddr, 27) \
    X(kRegAud1Counter, 28) \
    X(kRegRP188InOut1DBB, 29) \
    X(kRegRP188InOut1Bits0_31, 30) \
    X(kRegRP188InOut1Bits32_63, 31) \
    X(kRegDMA1HostAddr, 32) \
    X(kRegDMA1LocalAddr, 33) \
    X(kRegDMA1XferCount, 34) \
    X(kRegDMA1NextDesc, 35) \
    X(kRegDMA2HostAddr, 36) \
    X(kRegDMA2LocalAddr, 37) \
    X(kRegDMA2XferCount, 38) \
    X(kRegDMA2NextDesc, 39) \
    X(kRegDMA3HostAddr, 40) \
    X(kRegDMA3LocalAddr, 41) \
    X(kRegDMA3XferCount, 42) \
    X(kRegDMA3NextDesc, 43) \
    X(kRegDMA4HostAddr, 44) \
    X(kRegDMA4LocalAddr, 45) \
    X(kRegDMA4XferCount, 46) \
    X(kRegDMA4NextDesc, 47) \
    X(kRegDMAControl, 48) \
    X(kRegDMAIntControl, 49) \
    X(kRegBoardID, 50) \
    X(kRegReserved51, 51) \
    X(kRegReserved52, 52) \
    X(kRegReserved53, 53) \
    X(kRegReserved54, 54) \
    X(kRegReserved55, 55) \
    X(kRegReserved56, 56) \
    X(kRegReserved57, 57) \
    X(kRegVexoxFlashControlStatus, 58) \
    X(kRegVexoxFlashAddress, 59) \
    X(kRegVexoxFlashDIN, 60) \
    X(kRegVexoxFlashDOUT, 61) \
    X(kRegReserved62, 62) \
    X(kRegCPLDVersion, 63) \
    X(kRegRP188InOut2DBB, 64) \
    X(kRegRP188InOut2Bits0_31, 65) \
    X(kRegRP188InOut2Bits32_63, 66) \
    X(kRegCanDoStatus, 67) \
    X(kRegCh1ColorCorrectionControl, 68) \
    X(kRegCh2ColorCorrectionControl, 69) \
    X(kRegRS422Transmit, 70) \
    X(kRegRS422Receive, 71) \
    X(kRegRS422Control, 72) \
    X(kRegReserved73, 73) \
    X(kRegReserved74, 74) \
    X(kRegReserved75, 75) \
    X(kRegReserved76, 76) \
    X(kRegReserved77, 77) \
    X(kRegReserved78, 78) \
    X(kRegReserved79, 79) \
    X(kRegReserved80, 80) \
    X(kRegAnalogInputStatus, 81) \
    X(kRegAnalogInputControl, 82) \
    X(kRegReserved83, 83) \
    X(kRegFS1ProcAmpC1Y_C1CB, 84) \
    X(kRegFS1ProcAmpC1CR_C2CB, 85) \
    X(kRegFS1ProcAmpC2CROffsetY, 86) \
    X(kRegAud2Delay, 87) \
    X(kRegBitfileDate, 88) \
    X(kRegBitfileTime, 89) \
    X(kRegFS1I2CControl, 90) \
    X(kRegFS1I2C1Address, 91) \
    X(kRegFS1I2C1Data, 92) \
    X(kRegFS1I2C2Address, 93) \
    X(kRegFS1I2C2Data, 94) \
    X(kRegFS1ReferenceSelect, 95) \
    X(kRegAverageAudioLevelChan1_2, 96) \
    X(kRegAverageAudioLevelChan3_4, 97) \
    X(kRegAverageAudioLevelChan5_6, 98) \
    X(kRegAverageAudioLevelChan7_8, 99) \
    X(kRegDMA1HostAddrHigh, 100) \
    X(kRegDMA1NextDescHigh, 101) \
    X(kRegDMA2HostAddrHigh, 102) \
    X(kRegDMA2NextDescHigh, 103) \
    X(kRegDMA3HostAddrHigh, 104) \
    X(kRegDMA3NextDescHigh, 105) \
    X(kRegDMA4HostAddrHigh, 106) \
    X(kRegDMA4NextDescHigh, 107) \
    X(kRegGlobalControl3, 108) \
    X(kRegReserved109, 109) \
    X(kRegLTCEmbeddedBits0_31, 110) \
    X(kRegLTCEmbeddedBits32_63, 111) \
    X(kRegLTCAnalogBits0_31, 112) \
    X(kRegLTCAnalogBits32_63, 113) \
    X(kRegReserved114, 114) \
    X(kRegReserved115, 115) \
    X(kRegSysmonControl, 116) \
    X(kRegSysmonConfig1_0, 117) \
    X(kRegSysmonConfig2, 118) \
    X(kRegSysmonVccIntDieTemp, 119) \
    X(kRegInternalExternalVoltage, 120) \
    X(kRegFlashProgramReg2, 121) \
    X(kRegHDMIOut3DStatus1, 122) \
    X(kRegHDMIOut3DStatus2, 123) \
    X(kRegHDMIOut3DControl, 124) \
    X(kRegHDMIOutControl, 125) \
    X(kRegHDMIInputStatus, 126) \
    X(kRegHDMIInputControl, 127) \
    X(kRegAnalogOutControl, 128) \
    X(kRegSDIOut1Control, 129) \
    X(kRegSDIOut2Control, 130) \
    X(kRegConversionControl, 131) \
    X(kRegFrameSync1Control, 132) \
    X(kRegI2CWriteData, 133) \
    X(kRegFrameSync2Control, 134) \
    X(kRegI2CWriteControl, 135) \
    X(kRegXptSelectGroup1, 136) \
    X(kRegXptSelectGroup2, 137) \
    X(kRegXptSelectGroup3, 138) \
    X(kRegXptSelectGroup4, 139) \
    X(kRegXptSelectGroup5, 140) \
    X(kRegXptSelectGroup6, 141) \
    X(kRegCSCoefficients1_2, 142) \
    X(kRegCSCoefficients3_4, 143) \
    X(kRegCSCoefficients5_6, 144) \
    X(kRegCSCoefficients7_8, 145) \
    X(kRegCSCoefficients9_10, 146) \
    X(kRegCS2Coefficients1_2, 147) \
    X(kRegCS2Coefficients3_4, 148) \
    X(kRegCS2Coefficients5_6, 149) \
    X(kRegCS2Coefficients7_8, 150) \
    X(kRegCS2Coefficients9_10, 151) \
    X(kRegField1Line21CaptionDecode, 152) \
    X(kRegField2Line21CaptionDecode, 153) \
    X(kRegField1Line21CaptionEncode, 154) \
    X(kRegField2Line21CaptionEncode, 155) \
    X(kRegVANCGrabberSetup, 156) \
    X(kRegVANCGrabberStatus1, 157) \
    X(kRegVANCGrabberStatus2, 158) \
    X(kRegVANCGrabberDataBuffer, 159) \
    X(kRegVANCInserterSetup1, 160) \
    X(kRegVANCInserterSetup2, 161) \
    X(kRegVANCInserterDataBuffer, 162) \
    X(kRegXptSelectGroup7, 163) \
    X(kRegXptSelectGroup8, 164) \
    X(kRegCh1ControlExtended, 165) \
    X(kRegCh2ControlExtended, 166) \
    X(kRegAFDVANCGrabber, 167) \
    X(kRegFS1DownConverter2Control, 168) \
    X(kRegSDIOut3Control, 169) \
    X(kRegSDIOut4Control, 170) \
    X(kRegAFDVANCInserterSDI1, 171) \
    X(kRegAFDVANCInserterSDI2, 172) \
    X(kRegAudioChannelMappingCh1, 173) \
    X(kRegXptSelectGroup36, 174) \
    X(kRegAudioChannelMappingCh3, 175) \
    X(kRegAudioChannelMappingCh4, 176) \
    X(kRegAudioChannelMappingCh5, 177) \
    X(kRegAudioChannelMappingCh6, 178) \
    X(kRegAudioChannelMappingCh7, 179) \
    X(kRegAudioChannelMappingCh8, 180) \
    X(kRegReserved181, 181) \
    X(kRegReserved182, 182) \
    X(kRegReserved183, 183) \
    X(kRegReserved184, 184) \
    X(kRegReserved185, 185) \
    X(kRegReserved186, 186) \
    X(kRegReserved187, 187) \
    X(kRegSDIIn1VPIDA, 188) \
    X(kRegSDIIn1VPIDB, 189) \
    X(kRegAudioOutputSourceMap, 190) \
    X(kRegXptSelectGroup11, 191) \
    X(kRegStereoCompressor, 192) \
    X(kRegXptSelectGroup12, 193) \
    X(kRegFrameApertureOffset, 194) \
    X(kRegFirmwareUserID, 195) \
    X(kRegReserved196, 196) \
    X(kRegReserved197, 197) \
    X(kRegReserved198, 198) \
    X(kRegReserved199, 199) \
    X(kRegReserved200, 200) \
    X(kRegReserved201, 201) \
    X(kRegRP188InOut1Bits0_31_2, 202) \
    X(kRegRP188InOut1Bits32_63_2, 203) \
    X(kRegRP188InOut2Bits0_31_2, 204) \
    X(kRegRP188InOut2Bits32_63_2, 205) \
    X(kRegRP188InOut3Bits0_31_2, 206) \
    X(kRegRP188InOut3Bits32_63_2, 207) \
    X(kRegRP188InOut4Bits0_31_2, 208) \
    X(kRegRP188InOut4Bits32_63_2, 209) \
    X(kRegRP188InOut5Bits0_31_2, 210) \
    X(kRegRP188InOut5Bits32_63_2, 211) \
    X(kRegRP188InOut6Bits0_31_2, 212) \
    X(kRegRP188InOut6Bits32_63_2, 213) \
    X(kRegRP188InOut7Bits0_31_2, 214) \
    X(kRegRP188InOut7Bits32_63_2, 215) \
    X(kRegRP188InOut8Bits0_31_2, 216) \
    X(kRegRP188InOut8Bits32_63_2, 217) \
    X(kRegReserved218, 218) \
    X(kRegReserved219, 219) \
    X(kRegReserved220, 220) \
    X(kRegReserved221, 221) \
    X(kRegReserved222, 222) \
    X(kRegReserved223, 223) \
    X(kRegReserved224, 224) \
    X(kRegReserved225, 225) \
    X(kRegReserved226, 226) \
    X(kRegReserved227, 227) \
    X(kRegReserved228, 228) \
    X(kRegReserved229, 229) \
    X(kRegReserved230, 230) \
    X(kRegReserved231, 231) \
    X(kRegSDIInput3GStatus, 232) \
    X(kRegLTCStatusControl, 233) \
    X(kRegSDIOut1VPIDA, 234) \
    X(kRegSDIOut1VPIDB, 235) \
    X(kRegSDIOut2VPIDA, 236) \
    X(kRegSDIOut2VPIDB, 237) \
    X(kRegSDIIn2VPIDA, 238) \
    X(kRegSDIIn2VPIDB, 239) \
    X(kRegAud2Control, 240) \
    X(kRegAud2SourceSelect, 241) \
    X(kRegAud2OutputLastAddr, 242) \
    X(kRegAud2InputLastAddr, 243) \
    X(kRegRS4222Transmit, 244) \
    X(kRegRS4222Receive, 245) \
    X(kRegRS4222Control, 246) \
    X(kRegVidProc2Control, 247) \
    X(kRegMixer2Coefficient, 248) \
    X(kRegFlatMatte2Value, 249) \
    X(kRegXptSelectGroup9, 250) \
    X(kRegXptSelectGroup10, 251) \
    X(kRegLTC2EmbeddedBits0_31, 252) \
    X(kRegLTC2EmbeddedBits32_63, 253) \
    X(kRegLTC2AnalogBits0_31, 254) \
    X(kRegLTC2AnalogBits32_63, 255) \
    X(kRegSDITransmitControl, 256) \
    X(kRegCh3Control, 257) \
    X(kRegCh3OutputFrame, 258) \
    X(kRegCh3InputFrame, 259) \
    X(kRegCh4Control, 260) \
    X(kRegCh4OutputFrame, 261) \
    X(kRegCh4InputFrame, 262) \
    X(kRegXptSelectGroup13, 263) \
    X(kRegXptSelectGroup14, 264) \
    X(kRegStatus2, 265) \
    X(kRegVidIntControl2, 266) \
    X(kRegGlobalControl2, 267) \
    X(kRegRP188InOut3DBB, 268) \
    X(kRegRP188InOut3Bits0_31, 269) \
    X(kRegRP188InOut3Bits32_63, 270) \
    X(kRegSDIOut3VPIDA, 271) \
    X(kRegSDIOut3VPIDB, 272) \
    X(kRegRP188InOut4DBB, 273) \
    X(kRegRP188InOut4Bits0_31, 274) \
    X(kRegRP188InOut4Bits32_63, 275) \
    X(kRegSDIOut4VPIDA, 276) \
    X(kRegSDIOut4VPIDB, 277) \
    X(kRegAud3Control, 278) \
    X(kRegAud4Control, 279) \
    X(kRegAud3SourceSelect, 280) \
    X(kRegAud4SourceSelect, 281) \
    X(kRegAudDetect2, 282) \
    X(kRegAud3OutputLastAddr, 283) \
    X(kRegAud3InputLastAddr, 284) \
    X(kRegAud4OutputLastAddr, 285) \
    X(kRegAud4InputLastAddr, 286) \
    X(kRegSDIInput3GStatus2, 287) \
    X(kRegInputStatus2, 288) \
    X(kRegCh3PCIAccessFrame, 289) \
    X(kRegCh4PCIAccessFrame, 290) \
    X(kRegCS3Coefficients1_2, 291) \
    X(kRegCS3Coefficients3_4, 292) \
    X(kRegCS3Coefficients5_6, 293) \
    X(kRegCS3Coefficients7_8, 294) \
    X(kRegCS3Coefficients9_10, 295) \
    X(kRegCS4Coefficients1_2, 296) \
    X(kRegCS4Coefficients3_4, 297) \
    X(kRegCS4Coefficients5_6, 298) \
    X(kRegCS4Coefficients7_8, 299) \
    X(kRegCS4Coefficients9_10, 300) \
    X(kRegXptSelectGroup17, 301) \
    X(kRegXptSelectGroup15, 302) \
    X(kRegXptSelectGroup16, 303) \
    X(kRegAud3Delay, 304) \
    X(kRegAud4Delay, 305) \
    X(kRegSDIIn3VPIDA, 306) \
    X(kRegSDIIn3VPIDB, 307) \
    X(kRegSDIIn4VPIDA, 308) \
    X(kRegSDIIn4VPIDB, 309) \
    X(kRegSDIWatchdogControlStatus, 310) \
    X(kRegSDIWatchdogTimeout, 311) \
    X(kRegSDIWatchdogKick1, 312) \
    X(kRegSDIWatchdogKick2, 313) \
    X(kRegReserved314, 314) \
    X(kRegReserved315, 315) \
    X(kRegLTC3EmbeddedBits0_31, 316) \
    X(kRegLTC3EmbeddedBits32_63, 317) \
    X(kRegLTC4EmbeddedBits0_31, 318) \
    X(kRegLTC4EmbeddedBits32_63, 319) \
    X(kRegReserved320, 320) \
    X(kRegReserved321, 321) \
    X(kRegReserved322, 322) \
    X(kRegReserved323, 323) \
    X(kRegReserved324, 324) \
    X(kRegReserved325, 325) \
    X(kRegReserved326, 326) \
    X(kRegReserved327, 327) \
    X(kRegReserved328, 328) \
    X(kRegHDMITimeCode, 329) \
    X(kRegHDMIHDRGreenPrimary, 330) \
    X(kRegHDMIHDRBluePrimary, 331) \
    X(kRegHDMIHDRRedPrimary, 332) \
    X(kRegHDMIHDRWhitePoint, 333) \
    X(kRegHDMIHDRMasteringLuminence, 334) \
    X(kRegHDMIHDRLightLevel, 335) \
    X(kRegHDMIHDRControl, 336) \
    X(kRegSDIOut5Control, 337) \
    X(kRegSDIOut5VPIDA, 338) \
    X(kRegSDIOut5VPIDB, 339) \
    X(kRegRP188InOut5Bits0_31, 340) \
    X(kRegRP188InOut5Bits32_63, 341) \
    X(kRegRP188InOut5DBB, 342) \
    X(kRegReserved343, 343) \
    X(kRegLTC5EmbeddedBits0_31, 344) \
    X(kRegLTC5EmbeddedBits32_63, 345) \
    X(kRegDL5Control, 346) \
    X(kRegCS5Coefficients1_2, 347) \
    X(kRegCS5Coefficients3_4, 348) \
    X(kRegCS5Coefficients5_6, 349) \
    X(kRegCS5Coefficients7_8, 350) \
    X(kRegCS5Coefficients9_10, 351) \
    X(kRegXptSelectGroup18, 352) \
    X(kRegReserved353, 353) \
    X(kRegDC1, 354) \
    X(kRegDC2, 355) \
    X(kRegXptSelectGroup19, 356) \
    X(kRegXptSelectGroup20, 357) \
    X(kRegRasterizerControl, 358) \
    X(kRegHDMIV2I2C1Control, 359) \
    X(kRegHDMIV2I2C1Data, 360) \
    X(kRegHDMIV2VideoSetup, 361) \
    X(kRegHDMIV2HSyncDurationAndBackPorch, 362) \
    X(kRegHDMIV2HActive, 363) \
    X(kRegHDMIV2VSyncDurationAndBackPorchField1, 364) \
    X(kRegHDMIV2VSyncDurationAndBackPorchField2, 365) \
    X(kRegHDMIV2VActiveField1, 366) \
    X(kRegHDMIV2VActiveField2, 367) \
    X(kRegHDMIV2VideoStatus, 368) \
    X(kRegHDMIV2HorizontalMeasurements, 369) \
    X(kRegHDMIV2HBlankingMeasurements, 370) \
    X(kRegHDMIV2HBlankingMeasurements1, 371) \
    X(kRegHDMIV2VerticalMeasurementsField0, 372) \
    X(kRegHDMIV2VerticalMeasurementsField1, 373) \
    X(kRegHDMIV2i2c2Control, 374) \
    X(kRegHDMIV2i2c2Data, 375) \
    X(kRegLUTV2Control, 376) \
    X(kRegGlobalControlCh2, 377) \
    X(kRegGlobalControlCh3, 378) \
    X(kRegGlobalControlCh4, 379) \
    X(kRegGlobalControlCh5, 380) \
    X(kRegGlobalControlCh6, 381) \
    X(kRegGlobalControlCh7, 382) \
    X(kRegGlobalControlCh8, 383) \
    X(kRegCh5Control, 384) \
    X(kRegCh5OutputFrame, 385) \
    X(kRegCh5InputFrame, 386) \
    X(kRegCh5PCIAccessFrame, 387) \
    X(kRegCh6Control, 388) \
    X(kRegCh6OutputFrame, 389) \
    X(kRegCh6InputFrame, 390) \
    X(kRegCh6PCIAccessFrame, 391) \
    X(kRegCh7Control, 392) \
    X(kRegCh7OutputFrame, 393) \
    X(kRegCh7InputFrame, 394) \
    X(kRegCh7PCIAccessFrame, 395) \
    X(kRegCh8Control, 396) \
    X(kRegCh8OutputFrame, 397) \
    X(kRegCh8InputFrame, 398) \
    X(kRegCh8PCIAccessFrame, 399) \
    X(kRegXptSelectGroup21, 400) \
    X(kRegXptSelectGroup22, 401) \
    X(kRegXptSelectGroup30, 402) \
    X(kRegXptSelectGroup23, 403) \
    X(kRegXptSelectGroup24, 404) \
    X(kRegXptSelectGroup25, 405) \
    X(kRegXptSelectGroup26, 406) \
    X(kRegXptSelectGroup27, 407) \
    X(kRegXptSelectGroup28, 408) \
    X(kRegXptSelectGroup29, 409) \
    X(kRegSDIIn5VPIDA, 410) \
    X(kRegSDIIn5VPIDB, 411) \
    X(kRegSDIIn6VPIDA, 412) \
    X(kRegSDIIn6VPIDB, 413) \
    X(kRegSDIOut6VPIDA, 414) \
    X(kRegSDIOut6VPIDB, 415) \
    X(kRegRP188InOut6Bits0_31, 416) \
    X(kRegRP188InOut6Bits32_63, 417) \
    X(kRegRP188InOut6DBB, 418) \
    X(kRegLTC6EmbeddedBits0_31, 419) \
    X(kRegLTC6EmbeddedBits32_63, 420) \
    X(kRegSDIIn7VPIDA, 421) \
    X(kRegSDIIn7VPIDB, 422) \
    X(kRegSDIOut7VPIDA, 423) \
    X(kRegSDIOut7VPIDB, 424) \
    X(kRegRP188InOut7Bits0_31, 425) \
    X(kRegRP188InOut7Bits32_63, 426) \
    X(kRegRP188InOut7DBB, 427) \
    X(kRegLTC7EmbeddedBits0_31, 428) \
    X(kRegLTC7EmbeddedBits32_63, 429) \
    X(kRegSDIIn8VPIDA, 430) \
    X(kRegSDIIn8VPIDB, 431) \
    X(kRegSDIOut8VPIDA, 432) \
    X(kRegSDIOut8VPIDB, 433) \
    X(kRegRP188InOut8Bits0_31, 434) \
    X(kRegRP188InOut8Bits32_63, 435) \
    X(kRegRP188InOut8DBB, 436) \
    X(kRegLTC8EmbeddedBits0_31, 437) \
    X(kRegLTC8EmbeddedBits32_63, 438) \
    X(kRegXptSelectGroup31, 439) \
    X(kRegAud5Control, 440) \
    X(kRegAud5SourceSelect, 441) \
    X(kRegAud5OutputLastAddr, 442) \
    X(kRegAud5InputLastAddr, 443) \
    X(kRegAud6Control, 444) \
    X(kRegAud6SourceSelect, 445) \
    X(kRegAud6OutputLastAddr, 446) \
    X(kRegAud6InputLastAddr, 447) \
    X(kRegAud7Control, 448) \
    X(kRegAud7SourceSelect, 449) \
    X(kRegAud7OutputLastAddr, 450) \
    X(kRegAud7InputLastAddr, 451) \
    X(kRegAud8Control, 452) \
    X(kRegAud8SourceSelect, 453) \
    X(kRegAud8OutputLastAddr, 454) \
    X(kRegAud8InputLastAddr, 455) \
    X(kRegAudioDetect5678, 456) \
    X(kRegSDI5678Input3GStatus, 457) \
    X(kRegInput56Status, 458) \
    X(kRegInput78Status, 459) \
    X(kRegCS6Coefficients1_2, 460) \
    X(kRegCS6Coefficients3_4, 461) \
    X(kRegCS6Coefficients5_6, 462) \
    X(kRegCS6Coefficients7_8, 463) \
    X(kRegCS6Coefficients9_10, 464) \
    X(kRegCS7Coefficients1_2, 465) \
    X(kRegCS7Coefficients3_4, 466) \
    X(kRegCS7Coefficients5_6, 467) \
    X(kRegCS7Coefficients7_8, 468) \
    X(kRegCS7Coefficients9_10, 469) \
    X(kRegCS8Coefficients1_2, 470) \
    X(kRegCS8Coefficients3_4, 471) \
    X(kRegCS8Coefficients5_6, 472) \
    X(kRegCS8Coefficients7_8, 473) \
    X(kRegCS8Coefficients9_10, 474) \
    X(kRegSDIOut6Control, 475) \
    X(kRegSDIOut7Control, 476) \
    X(kRegSDIOut8Control, 477) \
    X(kRegOutputTimingControlch2, 478) \
    X(kRegOutputTimingControlch3, 479) \
    X(kRegOutputTimingControlch4, 480) \
    X(kRegOutputTimingControlch5, 481) \
    X(kRegOutputTimingControlch6, 482) \
    X(kRegOutputTimingControlch7, 483) \
    X(kRegOutputTimingControlch8, 484) \
    X(kRegVidProc3Control, 485) \
    X(kRegMixer3Coefficient, 486) \
    X(kRegFlatMatte3Value, 487) \
    X(kRegVidProc4Control, 488) \
    X(kRegMixer4Coefficient, 489) \
    X(kRegFlatMatte4Value, 490) \
    X(kRegTRSErrorStatus, 491) \
    X(kRegAud5Delay, 492) \
    X(kRegAud6Delay, 493) \
    X(kRegAud7Delay, 494) \
    X(kRegAud8Delay, 495) \
    X(kRegPCMControl4321, 496) \
    X(kRegPCMControl8765, 497) \
    X(kRegCh1Control2MFrame, 498) \
    X(kRegCh2Control2MFrame, 499) \
    X(kRegCh3Control2MFrame, 500) \
    X(kRegCh4Control2MFrame, 501) \
    X(kRegCh5Control2MFrame, 502) \
    X(kRegCh6Control2MFrame, 503) \
    X(kRegCh7Control2MFrame, 504) \
    X(kRegCh8Control2MFrame, 505) \
    X(kRegXptSelectGroup32, 506) \
    X(kRegXptSelectGroup33, 507) \
    X(kRegXptSelectGroup34, 508) \
    X(kRegXptSelectGroup35, 509) \
    X(kRegReserved510, 510) \
    X(kRegReserved511, 511)
// clang-format on

// The registers above 511 that have a name of their own, each in the list of
// the table that defines it. N(name, number) only names a register;
// R(name, number, decoder, access, class1, class2, class3) defines it whole:
// decoder names a RegisterDecoderID, access is ReadOnly, WriteOnly or
// ReadWrite, and each class names a RegisterClassID (None for an empty slot).
// Registers of repeated blocks are not listed: their names are made by the
// routine that defines the block. The last list gives names to code only.

// clang-format off
#define HXR5_BASIC_HIGH_REGISTERS(R) \
    R(kRegIDSwitch, 262176, DecodeIDSwitchStatus, ReadWrite, None, None, None) \
    R(kRegPWMFanControl, 262145, DecodePWMFanControl, ReadWrite, None, None, None) \
    R(kRegPWMFanStatus, 262177, DecodePWMFanMonitor, ReadWrite, None, None, None)

// The numbers are not one run: the two Aux gains of Ch2 sit 4 above those of Ch1 (2306 + 4 = 2310,
// 2307 + 4 = 2311), with channel select and mutes between them, so a loop must not step from Ch1
// to Ch2 by one. 2312 to 2317 have no row here; 2312 and 2313 get their names from
// HXR5_REGISTERS_NAMED_FOR_CODE, and a second row for them under the same names would define an
// enumerator twice. Keep // comments out of these lists: the backslash joins the lines first, so
// such a comment would swallow every row after it.
#define HXR5_AUDIO_MIXER_REGISTERS(R) \
    R(kRegAudioMixerInputSelects, 2304, DecodeAudioMixerInputSelectReg, ReadWrite, Audio, None, None) \
    R(kRegAudioMixerMainGain, 2305, DecodeAudioMixerGainRegs, ReadWrite, Audio, None, None) \
    R(kRegAudioMixerAux1GainCh1, 2306, DecodeAudioMixerGainRegs, ReadWrite, Audio, None, None) \
    R(kRegAudioMixerAux2GainCh1, 2307, DecodeAudioMixerGainRegs, ReadWrite, Audio, None, None) \
    R(kRegAudioMixerChannelSelect, 2308, DecodeAudioMixerChannelSelectReg, ReadWrite, Audio, None, None) \
    R(kRegAudioMixerMutes, 2309, DecodeAudioMixerMutesReg, ReadWrite, Audio, None, None) \
    R(kRegAudioMixerAux1GainCh2, 2310, DecodeAudioMixerGainRegs, ReadWrite, Audio, None, None) \
    R(kRegAudioMixerAux2GainCh2, 2311, DecodeAudioMixerGainRegs, ReadWrite, Audio, None, None) \
    R(kRegAudioMixerAux1InputLevels, 2318, DecodeAudioMixerLevelsReg, ReadOnly, Audio, None, None) \
    R(kRegAudioMixerAux2InputLevels, 2319, DecodeAudioMixerLevelsReg, ReadOnly, Audio, None, None)

// The receivers' shared free-running clock, after the eight receiver blocks.
#define HXR5_SDI_ERROR_SHARED_REGISTERS(R) \
    R(kRegRXSDIFreeRunningClockLow, 2112, Base, ReadOnly, SDIError, None, None) \
    R(kRegRXSDIFreeRunningClockHigh, 2113, Base, ReadOnly, SDIError, None, None)

// Four controls in one run, so the control of Q n is 5951 + n (n = 3 gives 5954), then the output
// control at 5956. 5957 and 5958 have no name in this header, which is why kRegMRSupport carries
// 5959 and not the next number. Every number is written out, so a row can be added or removed
// without moving the others. These rows have Base as decoder and three None slots, so they belong
// to no register class.
#define HXR5_MULTI_RASTER_REGISTERS(R) \
    R(kRegMRQ1Control, 5952, Base, ReadWrite, None, None, None) \
    R(kRegMRQ2Control, 5953, Base, ReadWrite, None, None, None) \
    R(kRegMRQ3Control, 5954, Base, ReadWrite, None, None, None) \
    R(kRegMRQ4Control, 5955, Base, ReadWrite, None, None, None) \
    R(kRegMROutControl, 5956, Base, ReadWrite, None, None, None) \
    R(kRegMRSupport, 5959, Base, ReadWrite, None, None, None)

// Five registers in one run, each with a decoder of its own. The block starts 64 above the LED
// block (13888 + 64 = 13952) and 64 below the clock monitor block, although it is listed before
// the LED rows; the order of the lists does not matter to the enum, since each enumerator has an
// explicit value. The enum's row macro drops everything after the number, so a misspelled decoder,
// access or class still compiles there and shows up only in an expansion that uses those
// arguments.
#define HXR5_BREAKOUT_BOX_REGISTERS(R) \
    R(kRegBOBStatus, 13952, DecodeBOBStatus, ReadWrite, None, None, None) \
    R(kRegBOBGPIInData, 13953, DecodeBOBGPIIn, ReadWrite, None, None, None) \
    R(kRegBOBGPIInterruptControl, 13954, DecodeBOBGPIInInterruptControl, ReadWrite, None, None, None) \
    R(kRegBOBGPIOutData, 13955, DecodeBOBGPIOut, ReadWrite, None, None, None) \
    R(kRegBOBAudioControl, 13956, DecodeBOBAudioControl, ReadWrite, None, None, None)

// The digit in a reserved name is the offset from the first register of the block:
// kRegLEDReserved2 is 13888 + 2 = 13890. The reserved rows are full definitions like the others,
// so dropping one takes away its enumerator and its table row but shifts no other number. The
// split is by position: the first four rows use Base, and the four connector controls from 13892
// to 13895 share DecodeLEDControl, so a change to that decoder touches all of them.
#define HXR5_LED_REGISTERS(R) \
    R(kRegLEDReserved0, 13888, Base, ReadWrite, None, None, None) \
    R(kRegLEDClockDivide, 13889, Base, ReadWrite, None, None, None) \
    R(kRegLEDReserved2, 13890, Base, ReadWrite, None, None, None) \
    R(kRegLEDReserved3, 13891, Base, ReadWrite, None, None, None) \
    R(kRegLEDSDI1Control, 13892, DecodeLEDControl, ReadWrite, None, None, None) \
    R(kRegLEDSDI2Control, 13893, DecodeLEDControl, ReadWrite, None, None, None) \
    R(kRegLEDHDMIInControl, 13894, DecodeLEDControl, ReadWrite, None, None, None) \
    R(kRegLEDHDMIOutControl, 13895, DecodeLEDControl, ReadWrite, None, None, None)

// The control register comes first at 14016 and the five outputs follow it without a gap, up to
// 14021. The digits inside the names are part of the identifier and not an offset: kRegCMW1485Out
// is 14017, kRegCMW27Out is 14019. Use the enumerators and never compute a number from a name. The
// next number above this block that has a name here is kRegWebAddress at 14080.
#define HXR5_CLOCK_MONITOR_REGISTERS(R) \
    R(kRegCMWControl, 14016, Base, ReadWrite, None, None, None) \
    R(kRegCMW1485Out, 14017, Base, ReadWrite, None, None, None) \
    R(kRegCMW14835Out, 14018, Base, ReadWrite, None, None, None) \
    R(kRegCMW27Out, 14019, Base, ReadWrite, None, None, None) \
    R(kRegCMW12288Out, 14020, DecodeLEDControl, ReadWrite, None, None, None) \
    R(kRegCMWHDMIOut, 14021, DecodeLEDControl, ReadWrite, None, None, None)

// The virtual registers from 10000 (VIRTUALREG_START) that have names of
// their own, in the order the virtual table defines them; kVRegSyncChannels
// names 10081 a second time and is not taken. The repeated blocks (IP,
// per-channel VPID, HDR, DMA rate and HDMI input registers) are made by the table.
#define HXR5_VIRTUAL_REGISTERS(N, R) \
    R(kVRegDriverVersion, 10000, DecodeDriverVersion, ReadWrite, Virtual, None, None) \
    N(kVRegAudioRecordPinDelay, 10001) \
    N(kVRegRelativeVideoPlaybackDelay, 10002) \
    N(kVRegGlobalAudioPlaybackMode, 10003) \
    N(kVRegFlashProgramKey, 10004) \
    N(kVRegStrictTiming, 10005) \
    R(kVRegDriverType, 10010, DecodeDriverType, ReadWrite, Virtual, None, None) \
    R(kVRegVDevReadyRegNum, 10011, DecodeVDevReady, ReadWrite, Virtual, None, None) \
    N(kVRegInputSelect, 10020) \
    N(kVRegSecondaryFormatSelect, 10021) \
    N(kVRegDigitalOutput1Select, 10022) \
    N(kVRegDigitalOutput2Select, 10023) \
    N(kVRegAnalogOutputSelect, 10024) \
    N(kVRegAnalogOutputType, 10025) \
    N(kVRegAnalogOutBlackLevel, 10026) \
    N(kVRegInputSelectUser, 10027) \
    N(kVRegVideoOutPauseMode, 10040) \
    N(kVRegPulldownPattern, 10041) \
    N(kVRegColorSpaceMode, 10042) \
    N(kVRegGammaMode, 10043) \
    N(kVRegLUTType, 10044) \
    N(kVRegRGB10Range, 10045) \
    N(kVRegRGB10Endian, 10046) \
    N(kVRegFanControl, 10047) \
    N(kVRegBitFileDownload, 10050) \
    N(kVRegSaveRegistersToRegistry, 10051) \
    N(kVRegRecallRegistersFromRegistry, 10052) \
    N(kVRegClearAllSubscriptions, 10053) \
    N(kVRegRestoreHardwareProcampRegisters, 10054) \
    N(kVRegAcquireReferenceCount, 10055) \
    N(kVRegReleaseReferenceCount, 10056) \
    N(kVRegDTAudioMux0, 10060) \
    N(kVRegDTAudioMux1, 10061) \
    N(kVRegDTAudioMux2, 10062) \
    N(kVRegDTFirmware, 10063) \
    N(kVRegDTVersionZok, 10064) \
    N(kVRegDTVersionBorrik, 10065) \
    N(kVRegDTAudioCapturePinConnected, 10066) \
    N(kVRegTimeStampMode, 10070) \
    N(kVRegTimeStampLastOutputVerticalLo, 10071) \
    N(kVRegTimeStampLastOutputVerticalHi, 10072) \
    N(kVRegTimeStampLastInput1VerticalLo, 10073) \
    N(kVRegTimeStampLastInput1VerticalHi, 10074) \
    N(kVRegTimeStampLastInput2VerticalLo, 10075) \
    N(kVRegTimeStampLastInput2VerticalHi, 10076) \
    N(kVRegNumberVideoMappingRegisters, 10077) \
    N(kVRegNumberAudioMappingRegisters, 10078) \
    N(kVRegAudioSyncTolerance, 10079) \
    N(kVRegDmaSerialize, 10080) \
    N(kVRegSyncChannel, 10081) \
    N(kVRegSyncChannels, 10081) \
    N(kVRegSoftwareUartFifo, 10082) \
    N(kVRegTimeCodeCh1Delay, 10083) \
    N(kVRegTimeCodeCh2Delay, 10084) \
    N(kVRegTimeCodeIn1Delay, 10085) \
    N(kVRegTimeCodeIn2Delay, 10086) \
    N(kVRegTimeCodeCh3Delay, 10087) \
    N(kVRegTimeCodeCh4Delay, 10088) \
    N(kVRegTimeCodeIn3Delay, 10089) \
    N(kVRegTimeCodeIn4Delay, 10090) \
    N(kVRegTimeCodeCh5Delay, 10091) \
    N(kVRegTimeCodeIn5Delay, 10092) \
    N(kVRegTimeCodeCh6Delay, 10093) \
    N(kVRegTimeCodeIn6Delay, 10094) \
    N(kVRegTimeCodeCh7Delay, 10095) \
    N(kVRegTimeCodeIn7Delay, 10096) \
    N(kVRegTimeCodeCh8Delay, 10097) \
    N(kVRegTimeCodeIn8Delay, 10098) \
    N(kVRegDebug1, 10100) \
    N(kVRegDebugLastFormat, 10101) \
    N(kVRegDebugIPConfigTimeMS, 10102) \
    N(kVRegDisplayReferenceSelect, 10120) \
    N(kVRegVANCMode, 10121) \
    N(kVRegDualStreamTransportType, 10122) \
    N(kVRegDSKMode, 10123) \
    N(kVRegIsoConvertEnable, 10124) \
    N(kVRegDSKAudioMode, 10125) \
    N(kVRegDSKForegroundMode, 10126) \
    N(kVRegDSKForegroundFade, 10127) \
    N(kVRegCaptureReferenceSelect, 10128) \
    N(kVRegUnfilterAnc, 10130) \
    N(kVRegSDIOutput1RGBRange, 10131) \
    N(kVRegSDIInput1FormatSelect, 10132) \
    N(kVRegSDIInput2FormatSelect, 10133) \
    N(kVRegSDIInput1RGBRange, 10134) \
    N(kVRegSDIInput2RGBRange, 10135) \
    N(kVRegSDIInput1Stereo3DMode, 10136) \
    N(kVRegSDIInput2Stereo3DMode, 10137) \
    N(kVRegFrameBuffer1RGBRange, 10138) \
    N(kVRegFrameBuffer1Stereo3DMode, 10139) \
    N(kVRegHDMIInRgbRange, 10140) \
    N(kVRegHDMIOutRgbRange, 10141) \
    N(kVRegAnalogInBlackLevel, 10142) \
    N(kVRegAnalogInputType, 10143) \
    N(kVRegHDMIOutColorSpaceModeCtrl, 10144) \
    N(kVRegHDMIOutProtocolMode, 10145) \
    N(kVRegHDMIOutStereoSelect, 10146) \
    N(kVRegHDMIOutStereoCodecSelect, 10147) \
    N(kVRegHdmiOutSubSample, 10148) \
    N(kVRegSDIInput1ColorSpaceMode, 10149) \
    N(kVRegSDIInput2ColorSpaceMode, 10150) \
    N(kVRegSDIOutput2RGBRange, 10151) \
    N(kVRegSDIOutput1Stereo3DMode, 10152) \
    N(kVRegSDIOutput2Stereo3DMode, 10153) \
    N(kVRegFrameBuffer2RGBRange, 10154) \
    N(kVRegFrameBuffer2Stereo3DMode, 10155) \
    N(kVRegAudioGainDisable, 10156) \
    N(kVRegLTCOnRefInSelect, 10157) \
    N(kVRegActiveVideoOutFilter, 10158) \
    N(kVRegAudioInputMapSelect, 10159) \
    N(kVRegAudioInputDelay, 10160) \
    N(kVRegDSKGraphicFileIndex, 10161) \
    N(kVRegTimecodeBurnInMode, 10162) \
    N(kVRegUseQTTimecode, 10163) \
    N(kVRegAvailable164, 10164) \
    N(kVRegRP188SourceSelect, 10165) \
    N(kVRegQTCodecModeDebug, 10166) \
    N(kVRegHDMIOutColorSpaceModeStatus, 10167) \
    N(kVRegDeviceOnline, 10168) \
    N(kVRegIsDefaultDevice, 10169) \
    N(kVRegDesktopFrameBufferStatus, 10170) \
    N(kVRegSDIOutput1ColorSpaceMode, 10171) \
    N(kVRegSDIOutput2ColorSpaceMode, 10172) \
    N(kVRegAudioOutputDelay, 10173) \
    N(kVRegTimelapseEnable, 10174) \
    N(kVRegTimelapseCaptureValue, 10175) \
    N(kVRegTimelapseCaptureUnits, 10176) \
    N(kVRegTimelapseIntervalValue, 10177) \
    N(kVRegTimelapseIntervalUnits, 10178) \
    N(kVRegSDIOutConfig, 10179) \
    N(kVRegAnalogInStandard, 10180) \
    N(kVRegOutputTimecodeOffset, 10181) \
    N(kVRegOutputTimecodeType, 10182) \
    N(kVRegQuicktimeUsingBoard, 10183) \
    N(kVRegApplicationPID, 10184) \
    R(kVRegApplicationCode, 10185, DecodeFourCC, ReadWrite, Virtual, None, None) \
    N(kVRegReleaseApplication, 10186) \
    N(kVRegForceApplicationPID, 10187) \
    N(kVRegForceApplicationCode, 10188) \
    N(kVRegIpConfigStreamRefresh, 10189) \
    N(kVRegSDIInConfig, 10190) \
    N(kVRegInputChangedCount, 10191) \
    N(kVReg8kOutputTransportSelection, 10192) \
    N(kVRegAnalogIoSelect, 10193) \
    N(kVRegProcAmpSDRegsInitialized, 10200) \
    N(kVRegProcAmpStandardDefBrightness, 10201) \
    N(kVRegProcAmpStandardDefContrast, 10202) \
    N(kVRegProcAmpStandardDefSaturation, 10203) \
    N(kVRegProcAmpStandardDefHue, 10204) \
    N(kVRegProcAmpStandardDefCbOffset, 10205) \
    N(kVRegProcAmpStandardDefCrOffset, 10206) \
    N(kVRegProcAmpEndStandardDefRange, 10207) \
    N(kVRegProcAmpHDRegsInitialized, 10220) \
    N(kVRegProcAmpHighDefBrightness, 10221) \
    N(kVRegProcAmpHighDefContrast, 10222) \
    N(kVRegProcAmpHighDefSaturationCb, 10223) \
    N(kVRegProcAmpHighDefSaturationCr, 10224) \
    N(kVRegProcAmpHighDefHue, 10225) \
    N(kVRegProcAmpHighDefCbOffset, 10226) \
    N(kVRegProcAmpHighDefCrOffset, 10227) \
    N(kVRegProcAmpEndHighDefRange, 10228) \
    N(kVRegChannel1UserBufferLevel, 10240) \
    N(kVRegChannel2UserBufferLevel, 10241) \
    N(kVRegInput1UserBufferLevel, 10242) \
    N(kVRegInput2UserBufferLevel, 10243) \
    N(kVRegProgressivePicture, 10260) \
    N(kVRegLUT2Type, 10261) \
    N(kVRegLUT3Type, 10262) \
    N(kVRegLUT4Type, 10263) \
    N(kVRegDigitalOutput3Select, 10264) \
    N(kVRegDigitalOutput4Select, 10265) \
    N(kVRegHDMIOutputSelect, 10266) \
    N(kVRegRGBRangeConverterLUTType, 10267) \
    N(kVRegTestPatternChoice, 10268) \
    N(kVRegTestPatternFormat, 10269) \
    N(kVRegEveryFrameTaskFilter, 10270) \
    N(kVRegDefaultInput, 10271) \
    N(kVRegDefaultVideoOutMode, 10272) \
    N(kVRegDefaultVideoFormat, 10273) \
    N(kVRegDigitalOutput5Select, 10274) \
    N(kVRegLUT5Type, 10275) \
    N(kVRegMacUserModeDebugLevel, 10300) \
    N(kVRegMacKernelModeDebugLevel, 10301) \
    N(kVRegMacUserModePingLevel, 10302) \
    N(kVRegMacKernelModePingLevel, 10303) \
    N(kVRegLatencyTimerValue, 10304) \
    N(kVRegAudioInputSelect, 10306) \
    N(kVRegSerialSuspended, 10307) \
    N(kVRegXilinxProgramming, 10308) \
    N(kVRegETTDiagLastSerialTimestamp, 10309) \
    N(kVRegETTDiagLastSerialTimecode, 10310) \
    N(kVRegStartupStatusFlags, 10311) \
    N(kVRegRGBRangeMode, 10312) \
    N(kVRegEnableQueuedDMAs, 10313) \
    N(kVRegBA0MemorySize, 10320) \
    N(kVRegBA1MemorySize, 10321) \
    N(kVRegBA4MemorySize, 10322) \
    N(kVRegNumDmaDriverBuffers, 10323) \
    N(kVRegDMADriverBufferPhysicalAddress, 10324) \
    N(kVRegBA2MemorySize, 10325) \
    N(kVRegAcquireLinuxReferenceCount, 10326) \
    N(kVRegReleaseLinuxReferenceCount, 10327) \
    N(kVRegAdvancedIndexing, 10340) \
    N(kVRegTimeStampLastInput3VerticalLo, 10341) \
    N(kVRegTimeStampLastInput3VerticalHi, 10342) \
    N(kVRegTimeStampLastInput4VerticalLo, 10343) \
    N(kVRegTimeStampLastInput4VerticalHi, 10344) \
    N(kVRegTimeStampLastInput5VerticalLo, 10345) \
    N(kVRegTimeStampLastInput5VerticalHi, 10346) \
    N(kVRegTimeStampLastInput6VerticalLo, 10347) \
    N(kVRegTimeStampLastInput6VerticalHi, 10348) \
    N(kVRegTimeStampLastInput7VerticalLo, 10349) \
    N(kVRegTimeStampLastInput7VerticalHi, 10350) \
    N(kVRegTimeStampLastInput8VerticalLo, 10351) \
    N(kVRegTimeStampLastInput8VerticalHi, 10352) \
    N(kVRegTimeStampLastOutput2VerticalLo, 10353) \
    N(kVRegTimeStampLastOutput2VerticalHi, 10354) \
    N(kVRegTimeStampLastOutput3VerticalLo, 10355) \
    N(kVRegTimeStampLastOutput3VerticalHi, 10356) \
    N(kVRegTimeStampLastOutput4VerticalLo, 10357) \
    N(kVRegTimeStampLastOutput4VerticalHi, 10358) \
    N(kVRegTimeStampLastOutput5VerticalLo, 10359) \
    N(kVRegTimeStampLastOutput5VerticalHi, 10360) \
    N(kVRegTimeStampLastOutput6VerticalLo, 10361) \
    N(kVRegTimeStampLastOutput6VerticalHi, 10362) \
    N(kVRegTimeStampLastOutput7VerticalLo, 10363) \
    N(kVRegTimeStampLastOutput7VerticalHi, 10364) \
    N(kVRegTimeStampLastOutput8VerticalLo, 10365) \
    N(kVRegResetCycleCount, 10366) \
    N(kVRegUseProgressive, 10367) \
    N(kVRegFlashSize, 10368) \
    N(kVRegFlashStatus, 10369) \
    N(kVRegFlashState, 10370) \
    N(kVRegPCIDeviceID, 10371) \
    N(kVRegUartRxFifoSize, 10372) \
    N(kVRegEFTNeedsUpdating, 10373) \
    N(kVRegSuspendSystemAudio, 10374) \
    N(kVRegAcquireReferenceCounter, 10375) \
    N(kVRegTimeStampLastOutput8VerticalHi, 10376) \
    N(kVRegFramesPerVertical, 10377) \
    N(kVRegServicesInitialized, 10378) \
    N(kVRegFrameBufferGangCount, 10379) \
    N(kVRegChannelCrosspointFirst, 10380) \
    N(kVRegChannelCrosspointLast, 10387) \
    N(kVRegMonAncField1Offset, 10389) \
    N(kVRegMonAncField2Offset, 10390) \
    N(kVRegFollowInputFormat, 10391) \
    R(kVRegAncField1Offset, 10392, Base, ReadWrite, Anc, None, None) \
    R(kVRegAncField2Offset, 10393, Base, ReadWrite, Anc, None, None) \
    N(kVRegAgentCheck, 10394) \
    N(kVReg4kOutputTransportSelection, 10396) \
    R(kVRegCustomAncInputSelect, 10397, Base, ReadWrite, Anc, None, None) \
    N(kVRegUseThermostat, 10398) \
    N(kVRegThermalSamplingRate, 10399) \
    N(kVRegFanSpeed, 10400) \
    N(kVRegVideoFormatCh1, 10401) \
    N(kVRegVideoFormatCh2, 10402) \
    N(kVRegVideoFormatCh3, 10403) \
    N(kVRegVideoFormatCh4, 10404) \
    N(kVRegVideoFormatCh5, 10405) \
    N(kVRegVideoFormatCh6, 10406) \
    N(kVRegVideoFormatCh7, 10407) \
    N(kVRegVideoFormatCh8, 10408) \
    R(kVRegIPAddrEth0, 10409, Base, ReadWrite, IP, None, None) \
    R(kVRegSubnetEth0, 10410, Base, ReadWrite, IP, None, None) \
    R(kVRegGatewayEth0, 10411, Base, ReadWrite, IP, None, None) \
    R(kVRegIPAddrEth1, 10412, Base, ReadWrite, IP, None, None) \
    R(kVRegSubnetEth1, 10413, Base, ReadWrite, IP, None, None) \
    R(kVRegGatewayEth1, 10414, Base, ReadWrite, IP, None, None) \
    R(kVRegMailBoxAcquire, 10459, Base, ReadWrite, IP, None, None) \
    R(kVRegMailBoxRelease, 10460, Base, ReadWrite, IP, None, None) \
    R(kVRegMailBoxAbort, 10461, Base, ReadWrite, IP, None, None) \
    R(kVRegMailBoxTimeoutNS, 10462, Base, ReadWrite, IP, None, None) \
    R(kVReg2022_7Enable, 10493, Base, ReadWrite, IP, None, None) \
    R(kVReg2022_7NetworkPathDiff, 10494, Base, ReadWrite, IP, None, None) \
    N(kVRegPXIPRxCfgError, 10495) \
    N(kVRegPXIPTxCfgError, 10496) \
    N(kVRegPXIPEncCfgError, 10497) \
    N(kVRegPXIPDecCfgError, 10498) \
    N(kVRegPXIPNetCfgError, 10499) \
    R(kVRegUseHDMI420Mode, 10500, Base, ReadWrite, HDMI, None, None) \
    N(kVRegUserDefinedDBB, 10502) \
    R(kVRegHDMIOutAudioChannels, 10503, Base, ReadWrite, Audio, HDMI, None) \
    R(kVRegZeroHostAncPostCapture, 10505, Base, ReadWrite, Anc, None, None) \
    R(kVRegZeroDeviceAncPostCapture, 10506, Base, ReadWrite, Anc, None, None) \
    R(kVRegAudioMonitorChannelSelect, 10507, Base, ReadWrite, Audio, None, None) \
    R(kVRegAudioMixerOverrideState, 10508, Base, ReadWrite, Audio, None, None) \
    R(kVRegAudioMixerSourceMainEnable, 10509, Base, ReadWrite, Audio, None, None) \
    R(kVRegAudioMixerSourceAux1Enable, 10510, Base, ReadWrite, Audio, None, None) \
    R(kVRegAudioMixerSourceAux2Enable, 10511, Base, ReadWrite, Audio, None, None) \
    R(kVRegAudioMixerSourceMainGain, 10512, Base, ReadWrite, Audio, None, None) \
    R(kVRegAudioMixerSourceAux1Gain, 10513, Base, ReadWrite, Audio, None, None) \
    R(kVRegAudioMixerSourceAux2Gain, 10514, Base, ReadWrite, Audio, None, None) \
    R(kVRegAudioCapMixerSourceMainEnable, 10515, Base, ReadWrite, Audio, None, None) \
    R(kVRegAudioCapMixerSourceAux1Enable, 10516, Base, ReadWrite, Audio, None, None) \
    R(kVRegAudioCapMixerSourceAux2Enable, 10517, Base, ReadWrite, Audio, None, None) \
    R(kVRegAudioCapMixerSourceMainGain, 10518, Base, ReadWrite, Audio, None, None) \
    R(kVRegAudioCapMixerSourceAux1Gain, 10519, Base, ReadWrite, Audio, None, None) \
    R(kVRegAudioCapMixerSourceAux2Gain, 10520, Base, ReadWrite, Audio, None, None) \
    N(kVRegSwizzle4kInput, 10521) \
    N(kVRegSwizzle4kOutput, 10522) \
    R(kVRegAnalogAudioIOConfiguration, 10523, Base, ReadWrite, Audio, None, None) \
    N(kVRegHdmiHdrOutChanged, 10524) \
    N(kVRegDisableAutoVPID, 10525) \
    N(kVRegEnableBT2020, 10526) \
    N(kVRegHdmiHdrOutMode, 10527) \
    N(kVRegServicesForceInit, 10528) \
    N(kVRegServicesModeFinal, 10529) \
    R(kVRegUserColorimetry, 10554, Base, ReadWrite, HDR, None, None) \
    R(kVRegUserTransfer, 10555, Base, ReadWrite, HDR, None, None) \
    R(kVRegUserLuminance, 10556, Base, ReadWrite, HDR, None, None) \
    R(kVRegHDROverrideState, 10572, Base, ReadWrite, HDR, None, None) \
    R(kVRegPCIMaxReadRequestSize, 10573, Base, ReadWrite, DMA, None, None) \
    R(kVRegUserInColorimetry, 10574, Base, ReadWrite, HDR, Input, None) \
    R(kVRegUserInTransfer, 10575, Base, ReadWrite, HDR, Input, None) \
    R(kVRegUserInLuminance, 10576, Base, ReadWrite, HDR, Input, None) \
    R(kVRegHDRInOverrideState, 10592, Base, ReadWrite, HDR, Input, None) \
    R(kVRegRotaryGainOverrideEnable, 10601, Base, ReadWrite, Audio, None, None) \
    R(kVRegAudioMixerOutputGain, 10602, Base, ReadWrite, Audio, Output, None) \
    R(kVRegAudioHeadphoneGain, 10603, Base, ReadWrite, Audio, None, None) \
    R(kVRegAudioMixerOutputEnable, 10604, Base, ReadWrite, Audio, Output, None) \
    R(kVRegAudioHeadphoneEnable, 10605, Base, ReadWrite, Audio, None, None) \
    R(kVRegAudioEncoderOutputEnable, 10606, Base, ReadWrite, Audio, Output, None) \
    R(kVRegAudioEncoderHeadphoneEnable, 10607, Base, ReadWrite, Audio, None, None) \
    R(kVRegBaseFirmwareDeviceID, 10640, DecodeBoardID, ReadWrite, None, None, None) \
    R(kVRegHDMIOutStatus1, 10641, Base, ReadWrite, HDMI, Output, None) \
    R(kVRegAudioOutputToneSelect, 10642, Base, ReadWrite, Audio, Output, None) \
    R(kVRegDynFirmwareUpdateCounts, 10643, DecodeDynFWUpdateCounts, ReadWrite, None, None, None) \
    R(kVRegPCILinkSpeed, 10644, Base, ReadWrite, DMA, None, None) \
    R(kVRegPCILinkWidth, 10645, Base, ReadWrite, DMA, None, None) \
    N(kVRegLastZOK, 10737) \
    N(kVRegFirstOEM, 10738)

// The registers above 511 that the library's code reads or writes by number
// and that no table above lists, in ascending order: the first registers of
// blocks whose names the register expert's routines make (named as those
// routines name them), and registers that the expert does not define. The
// expert takes nothing from this list, so it changes no name and no decoding.
// The blocks: LUT n's load register is kRegLUTLoad + n (layouts other than the
// third); the mixer's level pair n is kRegAudioMixerMainInputLevelsPair0 + n
// and kRegAudioMixerMainOutputLevelsPair0 + n; channel c's VPID values are
// kVRegHXR5VPIDTransferCharacteristics1 + 3(c - 1) (colorimetry + 1,
// luminance + 2) and kVRegHXR5VPIDRGBRange1 + c - 1; in the third LUT layout
// LUT n's capability register is kRegLUTV3Capability + 4n, its load register
// + 1, its control + 2; the web addresses after the second follow
// kRegMoreWebAddresses one a register. The ones from 262144 (0x40000) here are
// registers of IP video devices.
#define HXR5_REGISTERS_NAMED_FOR_CODE(N) \
    N(kRegLUTLoad, 2200) \
    N(kRegAudioMixerControlWordA, 2312) \
    N(kRegAudioMixerControlWordB, 2313) \
    N(kRegAudioMixerMainInputLevelsPair0, 2320) \
    N(kRegAudioMixerMainOutputLevelsPair0, 2328) \
    N(kRegAudio2368, 2368) \
    N(kVRegHXR5VPIDTransferCharacteristics1, 10530) \
    N(kVRegHXR5VPIDColorimetry1, 10531) \
    N(kVRegHXR5VPIDLuminance1, 10532) \
    N(kVRegHXR5VPIDRGBRange1, 10593) \
    N(kVRegHDMIInAviInfo1, 10624) \
    N(kVRegHDMIInAviInfo2, 10632) \
    N(kRegLUTV3Capability, 13824) \
    N(kRegWebAddress, 14080) \
    N(kRegSecondWebAddress, 14081) \
    N(kRegMoreWebAddresses, 14082) \
    N(kRegIPReferenceSelect, 14091) \
    N(kRegIPFlashAccessKind, 262144) \
    N(kRegIPFlashAccess, 262146) \
    N(kRegIPState, 262148) \
    N(kRegIPReady, 262149) \
    N(kRegIPDevice4000B, 262155) \
    N(kRegIPValid, 262156)

// Joins the lists into one sequence; a new list gives no enumerators until it is added here. N
// receives two arguments and R seven, so R(kRegIDSwitch, 262176, ...) becomes "kRegIDSwitch =
// 262176,". Nothing but space stands between the entries, so the macros passed in must supply the
// comma themselves. All names share one enum with registers 0 to 511 and must be unique, while
// numbers may repeat: 10081 has two names, which therefore cannot both be case labels of one
// switch. The code-only names are included, so an expansion that must leave them out has to use
// the single lists.
#define HXR5_NAMED_REGISTERS_ABOVE_511(N, R) \
    HXR5_BASIC_HIGH_REGISTERS(R) \
    HXR5_AUDIO_MIXER_REGISTERS(R) \
    HXR5_SDI_ERROR_SHARED_REGISTERS(R) \
    HXR5_MULTI_RASTER_REGISTERS(R) \
    HXR5_BREAKOUT_BOX_REGISTERS(R) \
    HXR5_LED_REGISTERS(R) \
    HXR5_CLOCK_MONITOR_REGISTERS(R) \
    HXR5_VIRTUAL_REGISTERS(N, R) \
    HXR5_REGISTERS_NAMED_FOR_CODE(N)
// clang-format on
