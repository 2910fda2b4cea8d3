A scripted session with --echo and --progress=lines: every answer stands
after its prompt (the command as typed, before it is turned to capitals),
and FORMAT and RDCHK report whole lines, at each unit's first and last
cylinder and at cylinder 100 and its multiples (none on this small disk).
@sh rivuzaz-disk create disk.img --cylinders 30 --heads 4
@sh cp "$SRC/commands/testdata/cmd_disks.cnf" RIVUZAZ.CNF
@args --disk0 disk.img --echo --progress=lines
@stdin
  


1
no

clearast
format all
yes
rdchk 2
exit
@stdout
@include banner
Hexadecimal base address of controller I/O ports [300]:   

Testing Hard Disk Controller

How many drives are attached to your Hard Disk Controller [1]: 

Disk configuration filename [RIVUZAZ.CNF]: 
Drive Selection Menu
	 1	THREE UNIT 30x4 
	 2	TWO UNIT 40x4   
Enter drive selection code for unit 0: 1

Update Hard Disk driver file (Y/N) [NO]: no

Update Power Down program file (Y/N) [NO]: 

@include help
Cmd: clearast

Cmd: format all
Are you sure (YES/NO) [NO]: yes

Formatting logical drive 0...
FORMAT unit 0: cylinder 0 of 7
FORMAT unit 0: cylinder 7 of 7

Formatting logical drive 1...
FORMAT unit 1: cylinder 8 of 15
FORMAT unit 1: cylinder 15 of 15

Formatting logical drive 2...
FORMAT unit 2: cylinder 15 of 29
FORMAT unit 2: cylinder 29 of 29

Cmd: rdchk 2

Checking logical drive 2...
RDCHK unit 2: cylinder 15 of 29
RDCHK unit 2: cylinder 29 of 29

Cmd: exit
@stderr
@status 0
