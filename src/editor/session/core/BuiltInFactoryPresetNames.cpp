/*
 * Turns one newline-separated text per bank into a list of names per bank, and supplies the
 * category titles in a second list of the same order. Both are built on the first call and handed
 * out by reference from then on. The two are tied by position alone, so a bank added, removed or
 * moved in one needs the same change in the other.
 */
#include "editor/session/core/PCMLibraryPreset.h"

#include <string_view>

// The factory preset names as the device shows them, one bank per text, one name per line.

namespace ostrel {

// The outer index is the bank and the inner one the name's place in it, both counted from 0:
// [0][1] is "Large Hall". A name does not identify a preset by itself, since "Two Rooms" stands in
// both Splits and Studio and "Phone Booth" in both the first Post bank and Surround.
const std::vector<std::vector<std::string>>& PCMLibraryPreset::factoryNameLists()
{
    // Adjacent literals join into one text, and the comma after the last of them ends the bank.
    // Losing that comma would merge two banks and shift the later ones down by one; losing a \n
    // would fuse two names and shift the rest of that bank. Some names hold typographic quotes,
    // which take several bytes in UTF-8: "Rise’n Hall" shows 11 characters but takes 13 bytes, so
    // byte length is no measure of display width.
    static const char* const banks[] = {
        // Halls
        "Deep Blue\nLarge Hall\nMedium Hall\nSmall Hall\nL Hall+Stage\nM Hall+Stage\nS Hall+Stage\n"
        "Gothic Hall\nConcert Hall\nSmall Church\nChoir Hall\nVocal Hall\nVocal Hall2\n"
        "VocalConcert\nRise’n Hall\nGood Ol’Verb\nDeep Verb\nVocal Magic\nWide Vox\nSlap Hall\n"
        "Live Arena\nReal Hall\nGreat Hall\nBrick Wallz\nCannon Gate\nSpatial Hall\nNonlin Wrhse\n"
        "Sizzle Hall\nBright Hall\nUtility Hall\nHorns Hall\nSnare Gate\nGuitar Cave\nDrum Cave\n"
        "Saxy Hangar\nGated Hall\nFor The Toms\nSynth Hall\nShortReverse\nGtrBalladBPM\n"
        "Tidal Hall\nDream Hall\nPumpVerb\nPanHallBPM\nUtility Verb\nMuseum Hall\nNonlinear#1\n"
        "Tap BrickBPM\nGen. Concert\nGen. RHall\n",
        // Rooms
        "Large Room\nMedium Room\nSmall Room\nGuitar Room\nOrgan Room\nLargeChamber\nSmallChamber\n"
        "SpinningRoom\nWide Chamber\nTiled Room\nBrite Vocal\nVocal Space\nVocal Amb\n"
        "VerySmallAmb\nS VocalSpace\nL VocalSpace\nS Vocal Amb\nL Vocal Amb\nAmbientSus\n"
        "Vocal Booth\nLargeSpace\nMed. Space\nDelay Space\nBigBoom Room\nTight Space\n"
        "Reflect Room\nRockRoom\nReal Room\nSpatial Bass\nGreat Room\nDrum Room\nSnare Trash\n"
        "MetallicRoom\nSlap Place\nPercussPlace\nPercussRoom\nRoom 4 Drums\nSloppy Place\n"
        "WideSlapDrum\nInverseDrums\nPCM 60 Room\nInverseRoom2\nBeeBeeSlapz\nStoreroom\n"
        "Split Rooms\nSpatial Room\nHole Room\nStorage Tank\nStrangePlace\nGen. Ambi\n",
        // Plates
        "Just Plate\nRich Plate\nGold Plate\nPlate4Brass\nRock Plate\nEko Plate\nA.Gtr Plate\n"
        "SynthLdBPM\nFloyd Wash\nGtrPlateBPM\nVocal Plate\nVocal Plate2\nSmVoxPlate\nVoclEkoPlate\n"
        "Choir Plate\nMulti Vox\nBright Vox\nVoclEcho BPM\nVocalTapBPM\nVocalTapBPM2\nLive Plate\n"
        "Clean Plate\nLive Gate\nBright Plate\nHot Plate\nEver Plate\nWarm Plate\nLive Drums\n"
        "Great Plate\nPlateDlyBPM\nBig Drums\nDrum Plate\nFat Drums\nCool Plate\nTight Plate\n"
        "Short Plate\nDark Plate\nPlate Gate\nPlate Gate 2\nBongo Plate\nPlate 90\nWhatTheHeck?\n"
        "GtrDlyPlate\nPatterns BPM\nMultPlateDly\nMonoOrStereo\nTapDelayBPM\nSpatial Plate\n"
        "PanEkoBPM\nGen. Plate\n",
        // Post
        "Cabin Fever\nEcho/Kitchen\nHardwoodRoom\nMeetingRoom\nLocker Room\nLiving Room\nBedroom\n"
        "Dual Closets\nPhone Booth\nCoffin\nMetalChamber\nStairwell\nMake-A-Space\nDly/Hallway\n"
        "LectureHalls\nDance Hall\nBallrooms\nEmpty Club\nNYC Clubs\nSports Verbs\nInside-Out\n"
        "Outdoor PA\nOutdoor PA 2\nTwo Autos\nNYC Tunnels\nIndoors/Out\nEcho Beach\nBlock Party\n"
        "Stadium\nDull/Bright\nWobble Room\nSpatializer\nMic Location\nVoices?\nVoices? 2\n"
        "Voices? BPM\nMovingDelays\nWindow\nWall Slap\nBombayClub\nX Variable\nY Variable\n"
        "Sound Check\nSound Stage\nBPM Looper\nReverse Taps\nAir Pressure\nThe Tomb\nMythology\n"
        "Mr. Vader\n",
        // Splits
        "Chamber/Room\nTwo Chambers\nHall/Room\nMono Halls\nLgKick/Snare\nKeys Room\nTwo Guitars\n"
        "Fusion BD/SN\nDual Drums\nSmKick/Snare\nVocal Verbs\nStudio Rooms\nHard Rooms\n"
        "Random Rooms\nHall/Basemnt\nBreath\nCathedrals\nCastle Chmbr\nWarm Dual\nRvb+DryDelay\n"
        "Dlys/HallsBPM\nSplit Elvis\nRoom In Room\nBloom Verbs\nDualEcho BPM\nChords/Leads\n"
        "Two Delays\nGloss & BPM\nBPMVox/Drums\nDualDelayBPM\nSymphonic\nBass Mics\nDyna Room\n"
        "TwoDrumRooms\nFull Kit\nPerc/Synth\nRhodes/Brass\nOrgan/Piano\nBrass/String\n"
        "Guitar Verbs\nThunder&Ice\nRing Verb\nDark & Brite\nDark & Gated\nPipe Reverb\n"
        "Weird Places\nTwo Rooms\nTapDly&Hall\nE-NoseDelays\nGen. Split\n",
        // Studio
        "Lunar Blue\nAir 1/Air 2\nAmbi 1/Air 3\nBig/Bigger\nBig Rooms\nHallA /HallB\nLiving Dead\n"
        "Wave/NuHall\nDual Chambrs\nCrusher\nStudio A + B\nTwo Rooms\nReversals\nThiss/Flubb\n"
        "Sax Gates\nFat Guitars\nVintage FX\nTremoloVerb\nGuitar Weeps\nAmp>Add Room\n"
        "Far/CloseMic\nVox Doublers\nReal Vocals\nErsatzPlates\nEndless Vox\nTapps/Mic\n"
        "Mic>Add Room\nStudio>Walls\nAirclip>Room\nPlate>DifEko\nDrum Gates\nNonlin A+B\n"
        "Kick+Snare\nKick+Snare2\nBuckslam Oil\nAtom Jumper\n70Kick+Snare\nBallad Drums\n"
        "HiphopDrumz\nNuGate+Room\nRise n’Verbs\nBrick n ‘Wood\nGrit Verbs\nZippers A/B\n"
        "Stereoizers\nEchoVerb\nFlipped Tape\nDirect GTR\nClipp/Bsmnt\nTrembleRobot\n",
        // Live
        "Sprites A/B\nBrass+Room\nHorns+String\nElecoustic\nHall/Chamber\nWind+Brass\n"
        "Place>Roomed\nDream Hornz\nDream Hornz2\nSmall Halls\nGriln/Flitt\nPico Gates\n"
        "HiPass/Club\nRock Guitars\nSpritz>Verb\nBrite>Hallit\nEcho>Room\nGate>Hall\nGater>Silkey\n"
        "Slap>Bleed\nVocals\nSax+Vox Hall\nLiveVoxPlate\nAir>Club\nGated>Hiss\nArchAngels\n"
        "Lead+BackVox\nSmall>Hall\nNonlin>Open\nSmlGate>Chmb\nNonlin Plus\nPercussHalls\n"
        "Drums+Vox\nGate Weight\nKick+Sn Invrs\nDrums/2Kill\nLive DRUMrms\nJumpinDrumZ\n"
        "Nonlin>Garaj\nRoom>Woosh\nAngels Sing\nStompVox FX\nFlitz>Echo\nHorn Section\nSoliloquy\n"
        "Room>Chamber\nHang>BigCan\nChmbr+Plate\n2 Big Halls\n2 FakePlates\n",
        // Post
        "Booth 1/2\nBathroom M/W\nBedroom/Gate\nBath/Gate\nCar/Reverse\nOil Drums\nTwo Coffins\n"
        "Small Rooms\nClose/Closet\nCoffin>Heavn\nGarage A+B\nLocker/Booth\nGarage/Booth\n"
        "Class/LoGate\nStudio/Gate\nFarm Rooms\nBarns\nMedium Rooms\nRoom>Smooth\nStore>Wrhrse\n"
        "Club/Rehurse\nHangar/Wave\nTajMahal/Gat\nGym/DublGate\n5:15 Hall\nWembley\nBloom>Gym\n"
        "Box>Hall\nSmall & Huge\nSkydome\nIgloo\nScrap Yard\nRolly+Arena\nStair>Canyon\nClose>Far\n"
        "Bricks>Wash\nTin Castle\nCemetery\nLog Cabin\nBrick+Glass\nUp & Down\nSilos\nRivets>Tank\n"
        "Phazer>Hall\nWind+Thunder\nPitfall!\nTemporalRift\nRicochets\nNaturaSpace\nReverse>Echo\n",
        // Surround
        "Submersible\nTap Chamber\nTempo Verb\nSnareChamber\nTiled Surrnd\nSurrndChambr\n"
        "Surrnd Room\nSurrnd Booth\nDark Room\nPhone Booth\nClassical\nSurround Vox\nLincolnTunnl\n"
        "Empty Stage\nVox Chamber\nSurrnd Club\nSurrnd Space\nLecture Hall\nBayside Expo\n"
        "Tin RearWall\nInvFront2Bak\nDlyUpVerbBak\nDynamicSwell\nSteam Bath\nClockwise\n"
        "Quad Tremolo\nHipHopSurrnd\nCyber Vortex\nYodel!!\nCyberVox\nBombs Away!\nBrick Kick\n"
        "BypasStompFX\nStompSwellFX\nRollinThundr\nDark Cavern\nInvertigo\nInvertigo2\n"
        "Guitar Hero\nStranglehold\nRoom2/Room2\nInvrs/Invrs\nChmbr/Invrs\nInvrs/Room2\n"
        "Chmbr/Chmbr\nChmbr>Room2\nInvrs>Chmbr\nRoom2>Chmbr\nInvrs>Room2\nMatrix Chmb\n",
    };
    // The lambda runs once, at the first call, and the language makes other threads wait for that
    // initialisation to finish. It can use the bank texts without a capture because they are
    // static too.
    static const std::vector<std::vector<std::string>> lists = [] {
        std::vector<std::vector<std::string>> result;
        for (const char* bank : banks) {
            std::vector<std::string> names;
            // A view over the literal, so cutting it up copies nothing until a name is stored.
            std::string_view rest(bank);
            while (!rest.empty()) {
                // For "Deep Blue\nLarge Hall\n…" the newline is found at 9: the name is the first
                // 9 characters and the remainder starts at 10.
                const auto end = rest.find('\n');
                // When no newline is left, the end is npos and the name is the whole remainder, so
                // a final name without a newline is still kept.
                const auto name = rest.substr(0, end);
                // A blank line adds no entry, so it cannot hold a place open: the names after it
                // simply move up.
                if (!name.empty())
                    names.emplace_back(name);
                // The npos case needs its own branch: npos + 1 wraps to 0, which would give back
                // the same text and loop forever. After a closing newline, end + 1 equals the
                // length, which substr accepts, and the empty result ends the loop.
                rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
            }
            result.push_back(std::move(names));
        }
        return result;
    }();
    return lists;
}

// "Post" appears twice, at 3 and at 7, so a search by title finds just the first. Use the index to
// tell them apart: 3 goes with the list that starts at "Cabin Fever", 7 with the one that starts
// at "Booth 1/2".
const std::vector<std::string>& PCMLibraryPreset::factoryCategoryNames()
{
    static const std::vector<std::string> names{"Halls",  "Rooms", "Plates", "Post",    "Splits",
                                                "Studio", "Live",  "Post",   "Surround"};
    return names;
}

} // namespace ostrel
