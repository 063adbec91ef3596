; The script every player movie runs in its one frame (ActionScript 2).
; The stage holds the buttons playBtn, pauseBtn and stopBtn, the end-of-play
; link button `link` and the progress sprite `bar` (a player may leave any
; out; scripting a missing one does nothing). The buttons call doPlay,
; doPause, doStop and doLink.
;
; A movie learns its own name from its address, so a copy published as
; N.swf plays N.mp3 and reads N.txt without being rewritten.

    stop

; base = this._url.substr(0, this._url.lastIndexOf("."))
    push "base", "."
    push 1, "this"
    getvariable
    push "_url"
    getmember
    storeregister 1
    push "lastIndexOf"
    callmethod
    push 0, 2, r1, "substr"
    callmethod
    setvariable

    push "playing", false
    setvariable
    push "started", false
    setvariable
    push "resumeAt", 0
    setvariable
    push "powered", false
    setvariable
    push "affiliate", ""
    setvariable

; until the parameters arrive: all buttons, no link, an empty bar
    push "link"
    getvariable
    push "_visible", false
    setmember
    push "bar"
    getvariable
    push "_xscale", 0
    setmember

; snd = new Sound(this); snd.onSoundComplete = function () { finished(); }
    push "snd", "this"
    getvariable
    push 1, "Sound"
    newobject
    setvariable
    push "snd"
    getvariable
    push "onSoundComplete"
    function ()
        push 0, "finished"
        callfunction
        pop
    endfunction
    setmember

; apply(p): the parameter file's choices. A player left with neither a Play
; button nor auto start could never play, so it keeps its Play button.
function apply(p)
    push "playBtn"
    getvariable
    push "_visible", "p"
    getvariable
    push "playbtn"
    getmember
    push "0"
    equals2
    push "p"
    getvariable
    push "autostart"
    getmember
    push "1"
    equals2
    and
    not
    setmember

    push "pauseBtn"
    getvariable
    push "_visible", "p"
    getvariable
    push "pausebtn"
    getmember
    push "0"
    equals2
    not
    setmember

    push "stopBtn"
    getvariable
    push "_visible", "p"
    getvariable
    push "stopbtn"
    getmember
    push "0"
    equals2
    not
    setmember

    push "powered", "p"
    getvariable
    push "powered"
    getmember
    push "1"
    equals2
    setvariable

    push "p"
    getvariable
    push "affiliate"
    getmember
    push undefined
    equals2
    if noaffiliate
    push "affiliate", "p"
    getvariable
    push "affiliate"
    getmember
    setvariable
noaffiliate:

    push "p"
    getvariable
    push "autostart"
    getmember
    push "1"
    equals2
    not
    if noauto
    push 0, "doPlay"
    callfunction
    pop
noauto:
endfunction

; doPlay: the first time streams the sound, later resumes where it was
function doPlay()
    push "playing"
    getvariable
    if done
    push "link"
    getvariable
    push "_visible", false
    setmember
    push "playing", true
    setvariable
    push "started"
    getvariable
    if resume
    push "started", true
    setvariable
    ; snd.loadSound(base + ".mp3", true)
    push true, "base"
    getvariable
    push ".mp3"
    add2
    push 2, "snd"
    getvariable
    push "loadSound"
    callmethod
    pop
    jump done
resume:
    ; snd.start(resumeAt)
    push "resumeAt"
    getvariable
    push 1, "snd"
    getvariable
    push "start"
    callmethod
    pop
done:
endfunction

; doPause: keep the position, in seconds, for the next Play
function doPause()
    push "playing"
    getvariable
    not
    if done
    push "resumeAt", "snd"
    getvariable
    push "position"
    getmember
    push 1000
    divide
    setvariable
    push 0, "snd"
    getvariable
    push "stop"
    callmethod
    pop
    push "playing", false
    setvariable
done:
endfunction

; doStop: stop and rewind
function doStop()
    push 0, "snd"
    getvariable
    push "stop"
    callmethod
    pop
    push "playing", false
    setvariable
    push "resumeAt", 0
    setvariable
    push "bar"
    getvariable
    push "_xscale", 0
    setmember
endfunction

; finished: the sound played to its end; rewind and offer the link
function finished()
    push "playing", false
    setvariable
    push "resumeAt", 0
    setvariable
    push "bar"
    getvariable
    push "_xscale", 0
    setmember
    push "powered"
    getvariable
    not
    if done
    push "link"
    getvariable
    push "_visible", true
    setmember
done:
endfunction

; doLink: our site, with the reseller's affiliate identifier when there is one
function doLink()
    push "http://www.murmelo.net/", "affiliate"
    getvariable
    push ""
    equals2
    if plain
    push "?aff="
    add2
    push "affiliate"
    getvariable
    push 1, "escape"
    callfunction
    add2
plain:
    push "_blank"
    geturl2 0
endfunction

; the progress bar follows the sound while it plays
    push "this"
    getvariable
    push "onEnterFrame"
    function ()
        push "playing"
        getvariable
        not
        if done
        push "snd"
        getvariable
        push "duration"
        getmember
        push 0
        greater
        not
        if done
        push "bar"
        getvariable
        push "_xscale", "snd"
        getvariable
        push "position"
        getmember
        push 100
        multiply
        push "snd"
        getvariable
        push "duration"
        getmember
        divide
        setmember
    done:
    endfunction
    setmember

; params = new LoadVars(); params.onLoad = ...; params.load(base + ".txt")
; A file that cannot be read leaves all buttons and no auto start.
    push "params", 0, "LoadVars"
    newobject
    setvariable
    push "params"
    getvariable
    push "onLoad"
    function (ok)
        push "ok"
        getvariable
        not
        if failed
        push "this"
        getvariable
        push 1, "apply"
        callfunction
        pop
    failed:
    endfunction
    setmember
    push "base"
    getvariable
    push ".txt"
    add2
    push 1, "params"
    getvariable
    push "load"
    callmethod
    pop
