// The page's own player, shown where no Flash runtime takes the movie. It
// reads the same parameter file as the movie; where that file cannot be read
// (a page opened from disk in an ordinary browser) it shows every button and
// waits for Play.
(function () {
  var box = document.getElementById("vm");
  var audio = document.getElementById("vmAudio");
  var link = document.getElementById("vmLink");
  var bar = document.getElementById("vmBar");
  var progress = document.getElementById("vmProgress");
  var buttons = {};
  var opts = { autostart: false, powered: false, playbtn: true, pausebtn: true, stopbtn: true, affiliate: "" };
  var all = box.querySelectorAll("button[data-act]");
  for (var i = 0; i < all.length; i++) {
    buttons[all[i].getAttribute("data-act")] = all[i];
    all[i].addEventListener("click", act);
  }

  function act(e) {
    var what = e.currentTarget.getAttribute("data-act");
    if (what === "play") play();
    else if (what === "pause") audio.pause();
    else if (what === "stop") rewind();
  }
  function play() {
    link.hidden = true;
    var p = audio.play();
    if (p && p.catch) {
      // a browser that refuses to start sound by itself gets a Play button
      p.catch(function () { buttons.play.hidden = false; });
    }
  }
  function rewind() {
    audio.pause();
    try { audio.currentTime = 0; } catch (e) { /* nothing loaded yet */ }
    shows(0);
    state();
  }
  function shows(percent) {
    bar.style.width = percent + "%";
    progress.setAttribute("aria-valuenow", String(Math.round(percent)));
  }
  // a screen reader hears which of the two holds: playing, or paused part-way
  function state() {
    box.className = box.className.replace(/ ?vm-playing/g, "") + (audio.paused ? "" : " vm-playing");
    buttons.play.setAttribute("aria-pressed", String(!audio.paused));
    buttons.pause.setAttribute("aria-pressed", String(audio.paused && audio.currentTime > 0));
  }
  audio.addEventListener("play", state);
  audio.addEventListener("pause", state);
  audio.addEventListener("ended", function () {
    rewind();
    state();
    if (opts.powered) link.hidden = false;
  });
  audio.addEventListener("timeupdate", function () {
    if (audio.duration > 0) shows(100 * audio.currentTime / audio.duration);
  });

  function parse(text) {
    var pairs = text.replace(/[\r\n]+$/, "").split("&");
    var o = {};
    for (var i = 0; i < pairs.length; i++) {
      var eq = pairs[i].indexOf("=");
      if (eq < 0) continue;
      var v = pairs[i].slice(eq + 1);
      try { v = decodeURIComponent(v.replace(/\+/g, " ")); } catch (e) { /* keep it as written */ }
      o[pairs[i].slice(0, eq)] = v;
    }
    return o;
  }
  function apply(o) {
    opts.autostart = o.autostart === "1";
    opts.powered = o.powered === "1";
    opts.playbtn = o.playbtn !== "0" || !opts.autostart; // never left without a way to play
    opts.pausebtn = o.pausebtn !== "0";
    opts.stopbtn = o.stopbtn !== "0";
    opts.affiliate = o.affiliate || "";
    buttons.play.hidden = !opts.playbtn;
    buttons.pause.hidden = !opts.pausebtn;
    buttons.stop.hidden = !opts.stopbtn;
    if (opts.affiliate) link.href += "?aff=" + encodeURIComponent(opts.affiliate);
    box.setAttribute("data-params", "read");
    if (opts.autostart) autoStart(30);
  }
  // Only when this player is the one on show (a Flash runtime may have taken
  // the page). The parameters can arrive before the browser has laid out the
  // object's fallback, so look again for a few seconds before giving up.
  function autoStart(tries) {
    if (box.isConnected && box.getClientRects().length > 0) play();
    else if (tries > 0) setTimeout(function () { autoStart(tries - 1); }, 100);
  }

  // XMLHttpRequest, not fetch: it also reads a file:// page's neighbour where
  // the browser allows local reads (the program's own sample view)
  var x = new XMLHttpRequest();
  x.onload = function () {
    if (x.status === 200 || (x.status === 0 && x.responseText)) apply(parse(x.responseText));
    else box.setAttribute("data-params", "missing");
  };
  x.onerror = function () { box.setAttribute("data-params", "missing"); };
  try {
    x.open("GET", "@PLAYER@.txt", true);
    x.send();
  } catch (e) {
    box.setAttribute("data-params", "missing");
  }
})();
