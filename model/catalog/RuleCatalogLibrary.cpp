#include "model/catalog/RuleCatalogLibrary.hpp"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/sortkey.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <unordered_map>

#include "model/ApplicationIdentity.hpp"
#include "model/FormattingUnicode.hpp"

namespace lanternmoss::RuleCatalogLibrary {

namespace {

constexpr auto productive = RuleClassification::productive;
constexpr auto neutral = RuleClassification::neutral;
constexpr auto distracting = RuleClassification::distracting;

// Across the catalog, bundle identifiers and application families match exactly and
// domains match as suffixes.
RuleSeed app(std::string value, RuleClassification classification) {
  return {RuleKind::bundleID, RuleMatchType::exact, std::move(value), classification, true};
}
RuleSeed site(std::string value, RuleClassification classification) {
  return {RuleKind::domain, RuleMatchType::suffix, std::move(value), classification, true};
}
std::vector<RuleSeed> appValues(RuleClassification classification, const std::vector<std::string>& values) {
  return seeds(values, classification, true, RuleKind::bundleID, RuleMatchType::exact);
}
std::vector<RuleSeed> siteValues(RuleClassification classification, const std::vector<std::string>& values) {
  return seeds(values, classification, true, RuleKind::domain, RuleMatchType::suffix);
}
std::vector<RuleSeed> familyValues(RuleClassification classification, const std::vector<std::string>& values) {
  return seeds(values, classification, true, RuleKind::appFamily, RuleMatchType::exact);
}

std::vector<NamedSeedList> buildSeedLists() {
  // The values are outside parties' bundle identifiers, application names and web domains.
  // Some lists repeat rows of earlier ones on purpose (always with the same classification in
  // the default seeds); each repeat collapses into one rule.
  // clang-format off
  return {
      {"ownAppSeeds", {
          app(std::string(kOwnApplicationBundleID), neutral)}},
      {"primaryBrowserSeeds", {
          app("com.apple.Safari", neutral), app("com.google.Chrome", neutral),
          app("company.thebrowser.Browser", neutral)}},
      {"coreAppSeeds", {
          app("com.apple.iWork.Pages", productive), app("com.apple.iBooksX", productive),
          app("com.amazon.Lassen", productive), app("com.apple.Notes", productive),
          app("com.apple.Preview", productive), app("com.tinyspeck.slackmacgap", neutral),
          app("com.hnc.Discord", distracting), app("com.spotify.client", distracting),
          app("com.apple.TV", distracting)}},
      {"minimalBrowserSeeds", {
          app("org.mozilla.firefox", neutral), app("org.mozilla.firefoxmozilla-release", neutral),
          app("com.google.Chromeuniversal", neutral), app("com.brave.Browser", neutral),
          app("com.microsoft.edgemac", neutral), app("com.operasoftware.Opera", neutral)}},
      {"sharedGameFamilies", familyValues(distracting, {
          "League of Legends", "Asphalt Legends", "Asphalt 8", "Resident Evil 4", "Solitaire Epic", "Block Blast",
          "MultiCraft", "Among Us", "Township", "Wuthering Waves", "Geometry Dash", "Crimson Desert",
          "The Sims 2 Super Collection", "inZOI", "Purple Place", "Death Stranding Directors Cut",
          "Total War Rome Remastered", "Papa's Paleteria To Go", "Incredibox", "Control Ultimate Edition"})},
      {"aiAndCodingApps", appValues(productive, {
          "com.openai.chat", "com.openai.atlas", "com.anthropic.claudefordesktop", "ai.perplexity.mac",
          "com.todesktop.230313mzl4w4u92", "com.exafunction.windsurf", "dev.zed.Zed", "com.microsoft.VSCode",
          "com.microsoft.VSCodeInsiders", "com.vscodium", "com.sublimetext.4", "com.panic.Nova",
          "com.apple.Terminal", "com.googlecode.iterm2", "dev.warp.Warp-Stable", "com.mitchellh.ghostty",
          "net.kovidgoyal.kitty", "com.github.wez.wezterm", "com.apple.dt.Xcode", "com.jetbrains.intellij",
          "com.jetbrains.intellij.ce", "com.jetbrains.pycharm", "com.jetbrains.WebStorm", "com.jetbrains.goland",
          "com.jetbrains.CLion", "com.jetbrains.rider", "com.jetbrains.PhpStorm", "com.jetbrains.rubymine",
          "com.jetbrains.datagrip", "com.google.android.studio", "com.github.GitHubClient", "com.postmanlabs.mac",
          "com.insomnia.app", "com.docker.docker"})},
      {"productiveAppSeeds", {
          app("com.microsoft.Word", productive), app("com.microsoft.Excel", productive),
          app("com.microsoft.Powerpoint", productive), app("com.microsoft.onenote.mac", productive),
          app("org.libreoffice.script", productive), app("com.microsoft.teams2", productive),
          app("Cisco-Systems.Spark", productive), app("com.skype.skype", productive),
          app("com.superhuman.electron", productive), app("com.readdle.smartemail-Mac", productive),
          app("com.apple.iCal", productive), app("com.flexibits.fantastical2.mac", productive),
          app("com.apple.FinalCutApp", productive), app("com.apple.iMovieApp", productive),
          app("com.apple.motionapp", productive), app("com.apple.Compressor", productive),
          app("com.blackmagic-design.DaVinciResolve", productive), app("com.adobe.Photoshop", productive),
          app("com.adobe.illustrator", productive), app("com.adobe.InDesign", productive),
          app("com.adobe.LightroomClassicCC7", productive), app("com.bohemiancoding.sketch3", productive),
          app("com.pixelmatorteam.pixelmator.x", productive), app("com.seriflabs.affinitydesigner2", productive),
          app("com.seriflabs.affinityphoto2", productive), app("com.apple.logic10", productive),
          app("com.apple.garageband10", productive), app("com.microsoft.copilot-mac", productive),
          app("com.goodsnooze.MacWhisper", productive), app("com.adobe.Acrobat.Pro", productive),
          app("com.readdle.PDFExpert-Mac", productive), app("net.shinyfrog.bear", productive),
          app("com.evernote.Evernote", productive), app("com.agiletortoise.Drafts-OSX", productive),
          app("com.lukilabs.lukiapp", productive), app("com.grammarly.ProjectLlama", productive),
          app("com.literatureandlatte.scrivener3", productive), app("com.ulyssesapp.mac", productive),
          app("com.respondus.LockDownBrowser", productive), app("com.deepl.mac", productive),
          app("org.zotero.zotero", productive), app("com.microsoft.rdc.macos", productive),
          app("com.teamviewer.TeamViewer", productive), app("com.anydesk.anydeskmacos", productive),
          app("tv.parsec.www", productive), app("com.parallels.desktop.console", productive),
          app("com.vmware.fusion", productive), app("com.utmapp.UTM", productive),
          app("com.yubico.yubioath", productive), app("com.authy.authy-mac", productive)}},
      {"neutralAppSeeds", {
          app("it.bloop.airmail2", neutral), app("com.mimestream.Mimestream", neutral),
          app("ru.keepcoder.Telegram", neutral), app("org.whispersystems.signal-desktop", neutral),
          app("jp.naver.line.mac", neutral), app("com.facebook.archon", neutral), app("com.nordvpn.macos", neutral),
          app("com.expressvpn.ExpressVPN", neutral), app("net.mullvad.vpn", neutral),
          app("ch.protonvpn.mac", neutral), app("com.getdropbox.dropbox", neutral),
          app("com.apple.Image_Capture", neutral), app("com.apple.print.PrinterProxy", neutral),
          app("com.epson.scan2", neutral), app("com.hp.HPSmart", neutral), app("com.aone.keka", neutral),
          app("cx.c3.theunarchiver", neutral), app("com.apple.archiveutility", neutral),
          app("com.adguard.mac.adguard", neutral), app("com.khanov.BlockerMac", neutral),
          app("com.macpaw.CleanMyMac4", neutral), app("com.1password.safari", neutral),
          app("com.apple.notificationcenterui", neutral), app("com.apple.weather", neutral),
          app("com.apple.clock", neutral), app("com.apple.systempreferences", neutral),
          app("com.apple.ActivityMonitor", neutral), app("com.apple.SystemProfiler", neutral),
          app("com.apple.BluetoothFileExchange", neutral), app("com.apple.AirPort-Utility", neutral),
          app("com.apple.audio.AudioMIDISetup", neutral), app("com.logitech.manager.daemon", neutral),
          app("com.google.GoogleUpdater", neutral), app("com.microsoft.autoupdate2", neutral),
          app("com.johnste.finicky", neutral)}},
      {"distractingAppSeeds", {
          app("com.netflix.Netflix", distracting), app("com.disney.disneyplus", distracting),
          app("com.amazon.aiv.AIVApp", distracting), app("com.google.ios.youtube", distracting),
          app("com.tencent.xinWeChat", distracting), app("net.whatsapp.WhatsApp", distracting),
          app("com.pinterest.PinterestSafariExtension", distracting), app("com.joinhoney.Honey", distracting),
          app("com.adblockplus.adblockplussafarimac", distracting), app("com.replay.sleeve", distracting),
          app("com.sindresorhus.Plash", distracting)}},
      {"starterDomainSeeds", {
          site("developer.apple.com", productive), site("developer.mozilla.org", productive),
          site("github.com", productive), site("stackoverflow.com", productive), site("docs.google.com", productive),
          site("notion.so", productive), site("wikipedia.org", neutral), site("news.ycombinator.com", neutral),
          site("facebook.com", distracting), site("instagram.com", distracting), site("x.com", distracting),
          site("twitter.com", distracting), site("tiktok.com", distracting), site("reddit.com", distracting),
          site("youtube.com", distracting), site("netflix.com", distracting), site("twitch.tv", distracting)}},
      {"toolDomainSeeds", {
          site("linear.app", productive), site("figma.com", productive), site("sentry.io", productive),
          site("amplitude.com", productive), site("chatgpt.com", productive), site("claude.ai", productive),
          site("gemini.google.com", productive), site("perplexity.ai", productive), site("python.org", productive),
          site("postgresql.org", productive)}},
      {"everydayDomainSeeds", {
          site("amazon.com", neutral), site("linkedin.com", neutral), site("mail.google.com", neutral),
          site("web.whatsapp.com", distracting), site("web.telegram.org", distracting)}},
      {"productiveApps", appValues(productive, {
          "com.openai.chat", "com.anthropic.claudefordesktop", "com.todesktop.230313mzl4w4u92", "dev.zed.Zed",
          "com.microsoft.VSCode", "com.sublimetext.4", "com.apple.Terminal", "com.googlecode.iterm2",
          "dev.warp.Warp-Stable", "com.apple.dt.Xcode", "com.jetbrains.intellij", "com.jetbrains.pycharm",
          "com.jetbrains.WebStorm", "com.jetbrains.goland", "com.jetbrains.CLion", "com.jetbrains.PhpStorm",
          "com.google.android.studio", "com.github.GitHubClient", "com.postmanlabs.mac", "com.insomnia.app",
          "com.docker.docker", "com.apple.Notes", "com.apple.iWork.Pages", "com.apple.Preview", "com.microsoft.Word",
          "com.microsoft.Excel", "com.microsoft.Powerpoint", "notion.id", "md.obsidian", "com.figma.Desktop",
          "com.culturedcode.ThingsMac", "com.apple.iWork.Numbers", "com.apple.iWork.Keynote"})},
      {"neutralApps", appValues(neutral, {
          "com.vivaldi.Vivaldi", "org.torproject.torbrowser", "com.kagi.kagimacOS", "app.zen-browser.zen",
          "com.tinyspeck.slackmacgap", "com.apple.mail", "com.microsoft.Outlook", "us.zoom.xos",
          "com.apple.FaceTime", "com.apple.MobileSMS", "com.apple.finder", "com.apple.AppStore", "com.apple.Photos"})},
      {"distractingApps", appValues(distracting, {
          "com.hnc.Discord", "com.apple.Music", "com.spotify.client", "com.apple.TV", "com.apple.podcasts",
          "com.apple.news", "com.valvesoftware.steam"})},
      {"productiveDomains", siteValues(productive, {
          "developer.mozilla.org", "github.com", "stackoverflow.com", "docs.google.com", "notion.so", "linear.app",
          "figma.com", "sentry.io", "python.org", "postgresql.org", "developer.android.com", "learn.microsoft.com",
          "docs.oracle.com", "cppreference.com", "swift.org", "devdocs.io", "docs.rs", "readthedocs.io", "w3.org",
          "gitlab.com", "bitbucket.org", "codeberg.org", "npmjs.com", "pypi.org", "crates.io", "rubygems.org",
          "packagist.org", "nuget.org", "pkg.go.dev", "hex.pm", "cocoapods.org", "mvnrepository.com",
          "hub.docker.com", "rust-lang.org", "go.dev", "nodejs.org", "typescriptlang.org", "kotlinlang.org",
          "react.dev", "vuejs.org", "angular.dev", "svelte.dev", "nextjs.org", "djangoproject.com",
          "rubyonrails.org", "laravel.com", "spring.io", "tailwindcss.com", "kubernetes.io", "mysql.com",
          "mongodb.com", "redis.io", "sqlite.org", "supabase.com", "planetscale.com", "console.aws.amazon.com",
          "console.cloud.google.com", "portal.azure.com", "cloud.digitalocean.com", "dash.cloudflare.com",
          "vercel.com", "netlify.com", "fly.io", "heroku.com", "railway.app", "developer.hashicorp.com",
          "atlassian.net", "trello.com", "asana.com", "clickup.com", "basecamp.com", "todoist.com", "airtable.com",
          "height.app", "shortcut.com", "evernote.com", "obsidian.md", "roamresearch.com", "coda.io", "quip.com",
          "grammarly.com", "hemingwayapp.com", "drive.google.com", "calendar.google.com", "keep.google.com",
          "sharepoint.com", "coursera.org", "edx.org", "khanacademy.org", "udemy.com", "pluralsight.com",
          "codecademy.com", "freecodecamp.org", "leetcode.com", "brilliant.org", "instructure.com",
          "classroom.google.com", "quizlet.com", "scholar.google.com", "overleaf.com", "arxiv.org", "jstor.org",
          "kaggle.com", "huggingface.co", "colab.research.google.com", "wolframalpha.com", "desmos.com", "miro.com",
          "canva.com", "framer.com", "sketch.com", "excalidraw.com", "lucid.app", "whimsical.com", "zapier.com",
          "make.com", "ifttt.com", "n8n.io", "mailchimp.com", "beehiiv.com", "kit.com", "codepen.io", "jsfiddle.net",
          "replit.com", "codesandbox.io", "stackblitz.com", "godbolt.org", "regex101.com"})},
      {"neutralDomains", siteValues(neutral, {
          "wikipedia.org", "news.ycombinator.com", "amazon.com", "mail.google.com", "google.com", "bing.com",
          "duckduckgo.com", "ecosia.org", "startpage.com", "search.brave.com", "kagi.com", "outlook.live.com",
          "outlook.office.com", "mail.yahoo.com", "mail.proton.me", "calendar.proton.me", "fastmail.com",
          "icloud.com", "apple.com", "samsung.com", "dell.com", "lenovo.com", "hp.com", "logitech.com", "zoom.us",
          "meet.google.com", "teams.microsoft.com", "slack.com", "webex.com", "whereby.com", "indeed.com",
          "glassdoor.com", "monster.com", "wellfound.com", "ziprecruiter.com", "britannica.com",
          "merriam-webster.com", "dictionary.com", "thesaurus.com", "wiktionary.org", "translate.google.com",
          "deepl.com", "nytimes.com", "theguardian.com", "reuters.com", "apnews.com", "washingtonpost.com",
          "wsj.com", "ft.com", "economist.com", "bloomberg.com", "npr.org", "cnn.com", "weather.com",
          "accuweather.com", "weather.gov", "windy.com", "maps.google.com", "maps.apple.com", "openstreetmap.org",
          "waze.com", "etsy.com", "walmart.com", "target.com", "bestbuy.com", "ikea.com", "aliexpress.com",
          "doordash.com", "ubereats.com", "grubhub.com", "deliveroo.co.uk", "instacart.com", "booking.com",
          "airbnb.com", "expedia.com", "kayak.com", "tripadvisor.com", "skyscanner.net", "zillow.com", "redfin.com",
          "realtor.com", "rightmove.co.uk", "paypal.com", "chase.com", "bankofamerica.com", "wellsfargo.com",
          "wise.com", "revolut.com", "venmo.com", "yelp.com", "trustpilot.com", "consumerreports.org",
          "timeanddate.com", "craigslist.org", "costco.com", "hotels.com", "uber.com", "eventbrite.com",
          "meetup.com", "ticketmaster.com", "medium.com", "substack.com", "wordpress.com", "patreon.com",
          "ghost.org", "squarespace.com", "kickstarter.com"})},
      {"distractingDomains", siteValues(distracting, {
          "facebook.com", "instagram.com", "x.com", "twitter.com", "tiktok.com", "reddit.com", "youtube.com",
          "netflix.com", "twitch.tv", "web.whatsapp.com", "web.telegram.org", "snapchat.com", "pinterest.com",
          "tumblr.com", "threads.net", "mastodon.social", "vk.com", "weibo.com", "quora.com", "whatsapp.com",
          "messenger.com", "telegram.org", "discord.com", "9gag.com", "imgur.com", "buzzfeed.com", "boredpanda.com",
          "knowyourmeme.com", "ifunny.co", "theonion.com", "hulu.com", "disneyplus.com", "max.com", "primevideo.com",
          "tv.apple.com", "peacocktv.com", "paramountplus.com", "crunchyroll.com", "vimeo.com", "dailymotion.com",
          "kick.com", "rumble.com", "open.spotify.com", "music.apple.com", "soundcloud.com", "pandora.com",
          "deezer.com", "tidal.com", "music.youtube.com", "bilibili.com", "espn.com", "bleacherreport.com",
          "nba.com", "nfl.com", "mlb.com", "nhl.com", "skysports.com", "goal.com", "sports.yahoo.com", "ufc.com",
          "store.steampowered.com", "steamcommunity.com", "epicgames.com", "roblox.com", "minecraft.net",
          "chess.com", "lichess.org", "poki.com", "crazygames.com", "miniclip.com", "armorgames.com", "itch.io",
          "gog.com", "xbox.com", "playstation.com", "nintendo.com", "ea.com", "battle.net", "leagueoflegends.com",
          "ign.com", "gamespot.com", "polygon.com", "kotaku.com", "pcgamer.com", "eurogamer.net", "fandom.com",
          "nexusmods.com", "dexerto.com", "archiveofourown.org", "fanfiction.net", "wattpad.com", "tmz.com",
          "people.com", "eonline.com", "usmagazine.com", "pagesix.com", "variety.com", "hltv.org", "steamdb.info",
          "op.gg", "liquipedia.net", "u.gg", "dotabuff.com", "vlr.gg"})},
      {"productiveToolApps", appValues(productive, {
          "com.audacityteam.audacity", "com.ableton.live", "com.image-line.flstudio", "com.apple.MainStage3",
          "com.rogueamoeba.AudioHijack", "com.cockos.reaper", "fr.handbrake.HandBrake", "com.obsproject.obs-studio",
          "com.techsmith.camtasia2023", "com.adobe.AfterEffects", "com.adobe.PremierePro",
          "net.telestream.screenflow10", "com.adobe.Lightroom", "org.gimp.gimp-2.10",
          "com.seriflabs.affinitypublisher2", "org.darktable", "com.skylum.Luminar", "com.captureone.captureone16",
          "org.blenderfoundation.blender", "com.autodesk.fusion360", "com.maxon.cinema4d",
          "com.sketchup.SketchUp.2024", "com.autodesk.AutoCAD", "com.shapr3d.shapr", "com.vmware.horizon",
          "org.virtualbox.app.VirtualBox", "com.orbstack.OrbStack", "com.crossoverapp.CrossOver",
          "ch.sudo.cyberduck", "com.panic.transmit5", "org.filezilla-project.filezilla", "org.m0k.transmission",
          "com.tinyapp.TablePlus", "com.sequel-ace.sequel-ace", "io.dbeaver.DBeaverCommunity",
          "com.eggerapps.Postico2", "com.mongodb.compass", "com.redis.RedisInsight-V2", "com.raycast.macos",
          "com.runningwithcrayons.Alfred", "com.apple.shortcuts", "com.apple.Automator",
          "com.stairways.keyboardmaestro.editor", "com.hegenberg.BetterTouchTool", "com.noodlesoft.Hazel",
          "com.apple.ScriptEditor2", "pl.maketheweb.cleanshotx", "cc.ffitch.shottr", "com.skitch.skitch",
          "org.p0deje.Maccy", "com.sindresorhus.Pasteboard-Viewer", "com.wiheads.paste", "net.sourceforge.calibre",
          "org.texstudio.texstudio", "org.tug.texshop", "com.vallettaventures.Texpad", "org.texmacs.TeXmacs",
          "com.180g.Vellum", "org.mactex.TeXLiveUtility"})},
      {"neutralUtilityApps", appValues(neutral, {
          "com.apple.DiskUtility", "com.apple.Console", "com.apple.keychainaccess", "com.apple.systemevents",
          "com.apple.ColorSyncUtility", "com.apple.DigitalColorMeter", "com.apple.grapher", "com.apple.screenshot.launcher",
          "com.apple.VoiceOverUtility", "com.apple.MigrateAssistant", "com.apple.BootCampAssistant",
          "com.apple.Siri", "com.apple.Spotlight", "com.apple.controlcenter", "com.apple.dock",
          "com.apple.Calculator", "com.apple.TextEdit", "com.apple.FontBook", "com.apple.Stickies",
          "com.apple.Passwords", "com.apple.findmy", "com.apple.Home", "com.apple.Maps", "com.apple.Contacts",
          "com.apple.reminders", "com.apple.PhotoBooth", "com.apple.QuickTimePlayerX", "com.apple.VoiceMemos",
          "com.freemacsoft.AppCleaner", "com.pretty.AppCleaner", "com.onyx.OnyX",
          "com.daisydiskapp.DaisyDiskStandAlone", "com.omnigroup.OmniDiskSweeper", "com.nektony.App-Cleaner-SIII",
          "com.piriform.ccleaner", "com.bombich.ccc", "com.shirt-pocket.SuperDuper", "com.backblaze.BackblazeMenu",
          "com.arqbackup.Arq", "com.apple.backup.launcher", "com.grandperspectiv.GrandPerspective",
          "com.cocoatech.PathFinder", "com.binarynights.ForkLift", "com.apple.DirectoryUtility",
          "com.surteesstudios.Bartender", "com.jordanbaird.Ice", "com.knollsoft.Rectangle", "com.knollsoft.Hookshot",
          "com.sindresorhus.One-Thing", "com.lightheadsw.caffeine", "com.intelliscapesolutions.caffeine",
          "com.bjango.istatmenus", "eu.exelban.Stats", "com.macbartender.Bartender5", "com.sindresorhus.Hand-Mirror",
          "com.mowglii.ItsycalApp", "com.dwarvesv.minimalbar", "com.crowdcafe.windowmagnet",
          "com.apphousekitchen.aldente-pro", "com.objective-see.lulu", "com.sindresorhus.Dato", "com.if.Amphetamine",
          "org.videolan.vlc", "com.colliderli.iina", "io.mpv", "com.apple.iTunes", "com.elmedia.elmedia-player",
          "com.apple.DVDPlayer", "net.tunnelblick.tunnelblick", "com.wireguard.macos", "com.cisco.anyconnect.gui",
          "com.cloudflare.1dot1dot1dot1.macos", "com.paloaltonetworks.GlobalProtect.client",
          "com.surfshark.vpnclient.macos", "com.privateinternetaccess.vpn", "com.tailscale.ipn.macos",
          "com.objective-see.blockblock", "com.malwarebytes.mbam.frontend.application", "com.avast.avast",
          "com.bitdefender.BitdefenderVirusScanner", "com.obdev.LittleSnitchConfiguration", "com.intego.NetBarrier",
          "com.1password.1password", "com.bitwarden.desktop", "com.lastpass.LastPass",
          "com.dashlane.dashlanephonefinal", "com.keepassxc.keepassxc", "com.agilebits.onepassword7",
          "com.enpass.Enpass-Desktop", "com.nordpass.macos.NordPass", "com.google.drivefs", "com.microsoft.OneDrive",
          "com.box.desktop", "com.apple.CloudDocs.MobileDocumentsFileProvider", "com.pcloud.pcloud.macos",
          "com.synology.SynologyDrive", "ch.protonmail.drive", "com.getsync.Resilio-Sync",
          "com.nextcloud.desktopclient", "com.ranchero.NetNewsWire-Evergreen", "com.reederapp.5.macOS",
          "com.readkit.ReadKit", "com.feedly.Feedly", "com.lireapp.Lire", "com.hp.easystart",
          "com.brother.iPrintScan", "jp.co.canon.IJScanUtility3", "com.epson.EpsonPrinterUtility",
          "com.logi.optionsplus", "com.razer.Synapse", "com.elgato.ControlCenter", "com.elgato.StreamDeck",
          "com.samsung.SamsungPortableSSD", "com.wacom.TabletDriver", "com.garmin.expressmac",
          "com.apple.AppleConfigurator2", "com.apple.Bluetooth-Screen-Sharing",
          "com.displaylink.DisplayLinkUserAgent", "com.plantronics.PlantronicsHub", "com.jabra.directmac",
          "com.sonos.macController2", "com.bitwarden.desktop.safari", "com.adguard.safari.AdGuard",
          "com.ublock.origin.safari", "com.grammarly.safari.extension", "com.raindrop.macapp",
          "com.sindresorhus.Velja", "com.lastpass.lastpassmacdesktop.safariext", "com.privacybadger.safari",
          "com.choosyosx.Choosy", "com.tampermonkey.mac", "com.userscripts.macos", "com.sindresorhus.Refined-GitHub",
          "com.adobe.Reader", "com.adobe.adobedigitaleditions.app", "com.apple.ScreenSharing",
          "com.apple.remotedesktop", "com.apple.installer", "com.apple.SoftwareUpdate",
          "com.apple.AppleScriptUtility", "com.apple.FileMerge", "com.apple.Accessibility-Inspector"})},
      {"distractingMediaApps", appValues(distracting, {
          "com.tapbots.Ivory.mac", "com.tapbots.Tweetbot3Mac", "com.reddit.Reddit", "org.openemu.OpenEmu",
          "com.epicgames.EpicGamesLauncher", "com.tunein.TuneIn", "tv.plex.desktop", "com.firecore.infuse",
          "com.netflix.Netflix", "com.plexapp.plexmediaserver"})},
      {"assistantDomainSeeds", {
          site("chat.openai.com", productive)}},
      {"portalDomainSeeds", {
          site("yahoo.com", neutral), site("msn.com", neutral), site("aol.com", neutral), site("yandex.ru", neutral),
          site("naver.com", neutral), site("baidu.com", neutral), site("mail.ru", neutral), site("web.de", neutral),
          site("gmx.net", neutral), site("t-online.de", neutral), site("office.com", neutral),
          site("microsoft.com", neutral), site("usps.com", neutral), site("dhl.com", neutral),
          site("bbc.com", neutral), site("irs.gov", neutral), site("accounts.google.com", neutral),
          site("login.microsoftonline.com", neutral), site("ebay.com", neutral)}},
      {"socialDomainSeeds", {
          site("youtu.be", distracting), site("bsky.app", distracting), site("t.me", distracting)}},
      {"developerSeeds", {
          app("com.jetbrains.intellij", productive), app("com.jetbrains.pycharm", productive),
          app("com.apple.dt.Xcode", productive), app("com.microsoft.VSCode", productive),
          app("com.github.GitHubClient", productive), site("npmjs.com", productive), site("pypi.org", productive),
          site("crates.io", productive), site("developer.mozilla.org", productive), site("devdocs.io", productive),
          site("codesandbox.io", productive), site("vercel.com", productive), site("netlify.com", productive),
          site("fly.io", productive), site("render.com", productive)}},
      {"studentSeeds", {
          app("md.obsidian", productive), app("com.apple.iWork.Keynote", productive),
          app("com.apple.iWork.Numbers", productive), site("instructure.com", productive),
          site("classroom.google.com", productive), site("coursera.org", productive),
          site("khanacademy.org", productive), site("quizlet.com", productive), site("ankiweb.net", productive),
          site("scholar.google.com", productive), site("jstor.org", productive), site("overleaf.com", productive)}},
      {"studentNeutralSeeds", {
          site("drive.google.com", neutral), site("calendar.google.com", neutral)}},
      {"knowledgeWorkSeeds", {
          app("notion.id", productive), app("com.figma.Desktop", productive), app("com.microsoft.Outlook", neutral),
          site("drive.google.com", productive), site("calendar.google.com", productive),
          site("airtable.com", productive), site("miro.com", productive), site("monday.com", productive),
          site("smartsheet.com", productive), site("loom.com", neutral)}},
      {"knowledgeWorkMailSeeds", {
          app("com.apple.mail", neutral), site("outlook.office.com", neutral), site("calendar.proton.me", neutral)}},
  };
  // clang-format on
}

std::vector<RuleSeed> concatenated(std::initializer_list<const std::vector<RuleSeed>*> parts) {
  std::vector<RuleSeed> result;
  for (const auto* part : parts) result.insert(result.end(), part->begin(), part->end());
  return result;
}

}  // namespace

std::vector<RuleSeed> seeds(const std::vector<std::string>& values, RuleClassification classification, bool enabled,
                            RuleKind kind, RuleMatchType matchType) {
  std::vector<RuleSeed> result;
  result.reserve(values.size());
  for (const auto& value : values) result.push_back({kind, matchType, value, classification, enabled});
  return result;
}

std::string ruleID(RuleKind kind, RuleMatchType matchType, std::string_view matchValue) {
  std::string slug = lowercased(matchValue);
  std::replace(slug.begin(), slug.end(), ' ', '-');
  std::string id(kRuleIDPrefix);
  id.append(rawValue(kind)).append(".").append(rawValue(matchType)).append(".").append(slug);
  return id;
}

bool isCatalogRuleID(std::string_view id) { return id.starts_with(kRuleIDPrefix); }

std::vector<RuleRecord> rulesFromSeeds(const std::vector<RuleSeed>& seedList, const LocaleContext& locale) {
  // Kept in first-insertion order, so that the stable sort below is deterministic even for
  // values the collation cannot tell apart.
  std::vector<RuleRecord> result;
  std::unordered_map<std::string, std::size_t> indexByID;
  for (const auto& seed : seedList) {
    RuleRecord rule{.id = ruleID(seed.kind, seed.matchType, seed.matchValue),
                    .kind = seed.kind,
                    .matchType = seed.matchType,
                    .matchValue = seed.matchValue,
                    .classification = seed.classification,
                    .enabled = seed.enabled};
    if (auto found = indexByID.find(rule.id); found != indexByID.end()) {
      result[found->second] = std::move(rule);
    } else {
      indexByID.emplace(rule.id, result.size());
      result.push_back(std::move(rule));
    }
  }
  sortInRuleOrder(result, locale);
  return result;
}

std::vector<RuleRecord> rules(RuleCatalogTemplate catalogTemplate, const LocaleContext& locale) {
  return rulesFromSeeds(templateSeeds(catalogTemplate), locale);
}

void sortInRuleOrder(std::vector<RuleRecord>& ruleList, const LocaleContext& locale) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(
      icu::Collator::createInstance(icu::Locale::createCanonical(locale.localeID.c_str()), status));
  if (U_FAILURE(status) || !collator) {
    status = U_ZERO_ERROR;
    collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
  }
  // Case is folded away before collating: some locales' collations (en_US_POSIX among them)
  // order capitals apart from small letters, which a case-insensitive order must not do.
  struct Keyed {
    std::string_view kind;
    std::string collationKey;
    RuleRecord rule;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(ruleList.size());
  for (auto& rule : ruleList) {
    icu::UnicodeString folded = icu::UnicodeString::fromUTF8(rule.matchValue).foldCase(U_FOLD_CASE_DEFAULT);
    std::string key;
    if (collator) {
      icu::CollationKey collationKey;
      status = U_ZERO_ERROR;
      collator->getCollationKey(folded, collationKey, status);
      int32_t length = 0;
      const uint8_t* bytes = collationKey.getByteArray(length);
      if (U_SUCCESS(status) && bytes)
        key.assign(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
    }
    if (key.empty()) folded.toUTF8String(key);
    keyed.push_back({rawValue(rule.kind), std::move(key), std::move(rule)});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& lhs, const Keyed& rhs) {
    if (lhs.kind != rhs.kind) return lhs.kind < rhs.kind;
    return lhs.collationKey < rhs.collationKey;
  });
  for (std::size_t i = 0; i < keyed.size(); ++i) ruleList[i] = std::move(keyed[i].rule);
}

const std::vector<NamedSeedList>& seedLists() {
  static const std::vector<NamedSeedList> lists = buildSeedLists();
  return lists;
}

const std::vector<RuleSeed>& seedList(std::string_view name) {
  for (const auto& list : seedLists())
    if (list.name == name) return list.seeds;
  throw std::out_of_range("unknown catalog seed list " + std::string(name));
}

const std::vector<RuleSeed>& coreSeeds() {
  static const std::vector<RuleSeed> list =
      concatenated({&seedList("ownAppSeeds"), &seedList("primaryBrowserSeeds"), &seedList("coreAppSeeds")});
  return list;
}

const std::vector<RuleSeed>& baseSeeds() {
  static const std::vector<RuleSeed> list = concatenated(
      {&coreSeeds(), &seedList("sharedGameFamilies"), &seedList("aiAndCodingApps"), &seedList("productiveAppSeeds"),
       &seedList("neutralAppSeeds"), &seedList("distractingAppSeeds"), &seedList("starterDomainSeeds")});
  return list;
}

const std::vector<RuleSeed>& defaultSeeds() {
  static const std::vector<RuleSeed> list =
      concatenated({&baseSeeds(), &seedList("toolDomainSeeds"), &seedList("everydayDomainSeeds"),
                    &seedList("productiveApps"), &seedList("neutralApps"), &seedList("distractingApps"),
                    &seedList("productiveDomains"), &seedList("neutralDomains"), &seedList("distractingDomains"),
                    &seedList("productiveToolApps"), &seedList("neutralUtilityApps"), &seedList("distractingMediaApps"),
                    &seedList("assistantDomainSeeds"), &seedList("portalDomainSeeds"), &seedList("socialDomainSeeds")});
  return list;
}

const std::vector<RuleSeed>& minimalSeeds() {
  static const std::vector<RuleSeed> list =
      concatenated({&seedList("ownAppSeeds"), &seedList("primaryBrowserSeeds"), &seedList("minimalBrowserSeeds"),
                    &seedList("sharedGameFamilies")});
  return list;
}

const std::vector<RuleSeed>& sharedGameFamilies() { return seedList("sharedGameFamilies"); }

const std::vector<RuleSeed>& templateSeeds(RuleCatalogTemplate catalogTemplate) {
  switch (catalogTemplate) {
    case RuleCatalogTemplate::minimal:
      return minimalSeeds();
    case RuleCatalogTemplate::developer: {
      static const std::vector<RuleSeed> list = concatenated({&defaultSeeds(), &seedList("developerSeeds")});
      return list;
    }
    case RuleCatalogTemplate::student: {
      static const std::vector<RuleSeed> list =
          concatenated({&defaultSeeds(), &seedList("studentSeeds"), &seedList("studentNeutralSeeds")});
      return list;
    }
    case RuleCatalogTemplate::knowledgeWork: {
      static const std::vector<RuleSeed> list =
          concatenated({&defaultSeeds(), &seedList("knowledgeWorkSeeds"), &seedList("knowledgeWorkMailSeeds")});
      return list;
    }
    case RuleCatalogTemplate::default_:
      break;
  }
  return defaultSeeds();
}

}  // namespace lanternmoss::RuleCatalogLibrary
