/*
 * Holds the operator's page as one string that the server hands out unchanged; everything that
 * moves happens in the browser. The script runs two independent loops: one fetches status.json and
 * redraws the figures, bars and plot from it, the other reloads frame.jpg through the image
 * element. Both copy the token from the page's own address into each request, as does the Mark
 * button, so a page opened with the token keeps working without a login. The key names the script
 * reads in the JSON are a contract with whatever writes the status.
 */
#include "game/operator/OperatorPage.h"

namespace kelvane {

// Read from two metres: big figures, strong contrast, and every colour that
// carries a state has its word beside it.
const std::string& operatorPageHtml()
{
    // The PAGE delimiter is needed because the script contains a parenthesis followed by a quote,
    // as in "% - 2px)", which would end a plain raw string. Only four bars are built, so a status
    // with a fifth channel would fail in show. Null means unknown and prints as a dash, but
    // frame.fps must be a number. In the plot, a value of 0.5 from 30 seconds ago lands at x =
    // 1000 - 30/60 * 1000 = 500 and y = 200 - 0.5 * 196 - 2 = 100; values 0 and 1 land at 198 and
    // 2, which keeps the stroke inside the box.
    static const std::string page = R"PAGE(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Kelvane operator</title>
<style>
  :root { --bg:#101418; --panel:#1b2128; --text:#eef2f5; --dim:#9aa6b2; --ok:#2fbf5b; --bad:#e5484d; --info:#3b8eea; }
  * { box-sizing: border-box; }
  body { margin:0; padding:12px 16px; background:var(--bg); color:var(--text);
         font-family: "DejaVu Sans", sans-serif; font-size:20px; }
  .row { display:flex; gap:16px; align-items:stretch; }
  .panel { background:var(--panel); border-radius:10px; padding:12px 16px; }
  #link { display:flex; gap:24px; align-items:center; margin-bottom:16px; }
  #linkstate { font-size:34px; font-weight:bold; padding:6px 18px; border-radius:8px; white-space:nowrap; }
  #link .facts { flex-wrap:nowrap; gap:22px; min-width:0; }
  #peer { display:block; max-width:300px; overflow:hidden; text-overflow:ellipsis; }
  .ok { background:var(--ok); color:#06210f; } .bad { background:var(--bad); color:#fff; }
  .info { background:var(--info); color:#fff; } .unknown { background:#555; color:#fff; }
  .facts { display:flex; gap:28px; flex-wrap:wrap; }
  .fact .label { color:var(--dim); font-size:16px; display:block; }
  .fact .value { font-size:28px; font-weight:bold; white-space:nowrap; }
  #picture { width:480px; min-height:270px; background:#000; display:flex; align-items:center; justify-content:center; }
  #picture img { width:480px; display:block; }
  #nopicture { color:var(--dim); }
  #bars { flex:1; display:flex; gap:18px; justify-content:space-around; }
  .bar { display:flex; flex-direction:column; align-items:center; width:110px; }
  .bar .name { font-size:20px; font-weight:bold; }
  .bar .track { position:relative; width:64px; height:200px; background:#2b333c; border-radius:6px; overflow:hidden; margin:6px 0; }
  .bar .fill { position:absolute; bottom:0; left:0; right:0; }
  .bar .thr { position:absolute; left:-4px; right:-4px; height:4px; background:#fff; }
  .bar .num { font-size:30px; font-weight:bold; }
  .bar .sub { font-size:15px; color:var(--dim); }
  .bar.hidden { opacity:0.45; }
  #plotpanel { margin-top:16px; }
  #plot { width:100%; height:170px; display:block; }
  #bottom { margin-top:16px; display:grid; grid-template-columns: repeat(5, 1fr) auto; gap:10px 24px; }
  #bottom .wide { grid-column: span 2; }
  #markcell { grid-column: 6; grid-row: 1 / span 2; display:flex; flex-direction:column; justify-content:center; align-items:center; }
  button { font-size:26px; padding:10px 26px; border-radius:8px; border:none; background:var(--info); color:#fff; }
  button:disabled { background:#444; color:#999; }
  #markstate { color:var(--dim); margin-top:8px; font-size:16px; }
</style>
</head>
<body>
<div id="link" class="panel">
  <div id="linkstate" class="unknown">waiting for the game</div>
  <div class="facts">
    <div class="fact"><span class="label">host</span><span class="value" id="peer">–</span></div>
    <div class="fact"><span class="label">generation</span><span class="value" id="generation">–</span></div>
    <div class="fact"><span class="label">last data</span><span class="value" id="age">–</span></div>
    <div class="fact"><span class="label">drops / reconnections</span><span class="value" id="drops">–</span></div>
  </div>
</div>
<div class="row">
  <div id="picture" class="panel"><span id="nopicture">no picture yet</span><img id="frame" alt="the trainee's screen" hidden></div>
  <div id="bars" class="panel"></div>
</div>
<div id="plotpanel" class="panel">
  <div class="fact"><span class="label">last 60 seconds: values (solid) against thresholds (dashed)</span></div>
  <svg id="plot" viewBox="0 0 1000 200" preserveAspectRatio="none"></svg>
</div>
<div id="bottom" class="panel">
  <div class="fact"><span class="label">round</span><span class="value" id="round">–</span></div>
  <div class="fact"><span class="label">state</span><span class="value" id="roundstate">–</span></div>
  <div class="fact"><span class="label">time left</span><span class="value" id="timeleft">–</span></div>
  <div class="fact"><span class="label">score</span><span class="value" id="score">–</span></div>
  <div class="fact"><span class="label">points</span><span class="value" id="points">–</span></div>
  <div id="markcell"><button id="mark" disabled>Mark</button><div id="markstate"></div></div>
  <div class="fact"><span class="label">frames/s</span><span class="value" id="fps">–</span></div>
  <div class="fact"><span class="label">delay p50 / p99, ms</span><span class="value" id="delay">–</span></div>
  <div class="fact wide"><span class="label">course</span><span class="value" id="course">–</span></div>
  <div class="fact"><span class="label">quality</span><span class="value" id="quality">–</span></div>
</div>
<script>
"use strict";
const token = new URLSearchParams(location.search).get("token");
function url(path, extra) {
  const q = new URLSearchParams();
  if (token !== null) q.set("token", token);
  if (extra) for (const k in extra) q.set(k, extra[k]);
  const s = q.toString();
  return path + (s ? "?" + s : "");
}
const colours = { purple:"#a065e8", blue:"#3b8eea", green:"#2fbf5b", yellow:"#f2c230" };
const $ = (id) => document.getElementById(id);
const bars = [];
for (let i = 0; i < 4; i++) {
  const b = document.createElement("div"); b.className = "bar";
  const name = document.createElement("div"); name.className = "name";
  const track = document.createElement("div"); track.className = "track";
  const fill = document.createElement("div"); fill.className = "fill";
  const thr = document.createElement("div"); thr.className = "thr";
  const num = document.createElement("div"); num.className = "num"; num.textContent = "–";
  const sub = document.createElement("div"); sub.className = "sub"; sub.textContent = "threshold –";
  track.append(fill, thr); b.append(name, track, num, sub); $("bars").append(b);
  bars.push({ b, name, fill, thr, num, sub });
}
function pct(v) { return v === null ? "–" : Math.round(v * 100) + "%"; }
function seconds(v) { return v === null ? "–" : (v < 10 ? v.toFixed(1) : Math.round(v)) + " s"; }
function setLink(cls, words) { const e = $("linkstate"); e.className = cls; e.textContent = words; }
function plot(h) {
  const svg = $("plot"); while (svg.firstChild) svg.removeChild(svg.firstChild);
  const ns = "http://www.w3.org/2000/svg";
  for (const f of [0.25, 0.5, 0.75]) {
    const l = document.createElementNS(ns, "line");
    l.setAttribute("x1", 0); l.setAttribute("x2", 1000); l.setAttribute("y1", 200 - f * 200); l.setAttribute("y2", 200 - f * 200);
    l.setAttribute("stroke", "#333c46"); l.setAttribute("stroke-width", 1); svg.append(l);
  }
  if (!h) return;
  const names = ["purple", "blue", "green", "yellow"];
  for (const kind of ["thresholds", "values"]) {
    for (let c = 0; c < 4; c++) {
      let d = "";
      for (let i = 0; i < h.seconds_ago.length; i++) {
        const v = h[kind][c][i];
        if (v === null) continue;
        const x = 1000 - h.seconds_ago[i] / 60 * 1000, y = 200 - Math.min(1, v) * 196 - 2;
        d += (d ? " L" : "M") + x.toFixed(1) + " " + y.toFixed(1);
      }
      if (!d) continue;
      const p = document.createElementNS(ns, "path");
      p.setAttribute("d", d); p.setAttribute("fill", "none"); p.setAttribute("stroke", colours[names[c]]);
      p.setAttribute("stroke-width", kind === "values" ? 3 : 2);
      if (kind === "thresholds") p.setAttribute("stroke-dasharray", "8 6");
      p.setAttribute("vector-effect", "non-scaling-stroke");
      svg.append(p);
    }
  }
}
function show(s) {
  const l = s.link;
  if (s.snapshot_age_s === null) setLink("unknown", "waiting for the game");
  else if (s.snapshot_age_s > 3) setLink("bad", "game not updating");
  else if (l.state === "connected") setLink("ok", "connected");
  else if (l.state === "playback") setLink("info", "playback");
  else setLink("bad", "link down");
  $("peer").textContent = l.peer || "–";
  $("generation").textContent = l.generation || "–";
  $("age").textContent = l.last_data_age_s === null ? "none yet" : seconds(l.last_data_age_s) + " ago";
  $("drops").textContent = l.drops + " / " + l.reconnections;
  s.channels.forEach((c, i) => {
    const b = bars[i];
    b.name.textContent = c.name; b.name.style.color = colours[c.name] || "#fff";
    b.fill.style.background = colours[c.name] || "#888";
    b.fill.style.height = (c.value === null ? 0 : Math.min(1, c.value) * 100) + "%";
    b.thr.style.display = c.threshold === null ? "none" : "block";
    if (c.threshold !== null) b.thr.style.bottom = "calc(" + Math.min(1, c.threshold) * 100 + "% - 2px)";
    b.num.textContent = pct(c.value);
    const side = c.value === null || c.threshold === null ? "" : c.value >= c.threshold ? " · above" : " · below";
    b.sub.textContent = "threshold " + pct(c.threshold) + side + (c.shown ? "" : " · not shown");
    b.b.classList.toggle("hidden", !c.shown);
  });
  const r = s.round;
  $("round").textContent = r.number; $("roundstate").textContent = r.state || "–";
  $("timeleft").textContent = seconds(r.time_left_s);
  $("score").textContent = r.score; $("points").textContent = r.points;
  $("fps").textContent = s.frame.fps.toFixed(1);
  $("delay").textContent = s.frame.delay_median_ms === null ? "–" :
      Math.round(s.frame.delay_median_ms) + " / " + Math.round(s.frame.delay_p99_ms);
  $("course").textContent = s.course || "–"; $("quality").textContent = s.quality || "–";
  $("mark").disabled = !s.mark_available;
  if (!s.mark_available) $("markstate").textContent = "no session record";
  else if ($("markstate").textContent === "no session record") $("markstate").textContent = "";
  plot(s.history);
}
async function poll() {
  const ctrl = new AbortController(); const timer = setTimeout(() => ctrl.abort(), 1500);
  try {
    const r = await fetch(url("status.json"), { cache: "no-store", signal: ctrl.signal });
    if (r.status === 401) setLink("bad", "token refused");
    else if (!r.ok) setLink("bad", "game answers " + r.status);
    else show(await r.json());
  } catch (e) { setLink("bad", "game not answering"); }
  clearTimeout(timer); setTimeout(poll, 500);
}
let frameNo = 0;
const img = $("frame");
function nextFrame() { setTimeout(() => { img.src = url("frame.jpg", { n: ++frameNo }); }, 500); }
img.onload = () => { img.hidden = false; $("nopicture").hidden = true; nextFrame(); };
img.onerror = () => { nextFrame(); };
img.src = url("frame.jpg", { n: 0 });
$("mark").onclick = async () => {
  try {
    const r = await fetch(url("mark"), { method: "POST" });
    $("markstate").textContent = r.ok ? "marked at " + new Date().toLocaleTimeString() : "mark failed (" + r.status + ")";
  } catch (e) { $("markstate").textContent = "mark failed: game not answering"; }
};
poll();
</script>
</body>
</html>
)PAGE";
    // The string is built on the first call and lives until the program ends, so the reference
    // stays valid for callers. Each loop in the script starts its next wait only after the current
    // request has ended, so slow answers do not pile up: a status poll is aborted after 1500 ms
    // and repeated 500 ms later, and a picture is asked for 500 ms after the last one loaded or
    // failed. The rising n makes each picture address new, which forces a reload. When a poll
    // fails, only the link label changes and the other figures keep their last values.
    return page;
}

} // namespace kelvane
